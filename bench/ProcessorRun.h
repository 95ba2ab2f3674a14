#pragma once

// The processor table's configurations, its input signal and its impulse responses, and the
// timed run of the whole processor in one of them: shared by the benchmarks that compare
// against that table.
#include "BlockTiming.h"
#include "ThreadActivity.h"
#include "VirtualAmplifierProcessor.h"
#include "OfflineImpulseResponse.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace ProcessorRun
{

inline void setParam (VirtualAmplifierProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct Config
{
    const char* name;
    const char* description;
    double irSeconds; // 0: built-in cabinet
    std::function<void (VirtualAmplifierProcessor&)> apply;
};

inline void allPedalsFull (VirtualAmplifierProcessor& p)
{
    for (auto* id : { ParamIDs::pedCompOn, ParamIDs::pedBoostOn, ParamIDs::pedDistOn, ParamIDs::pedChorusOn,
                      ParamIDs::pedDelayOn, ParamIDs::pedReverbOn })
        setParam (p, id, 1.0f);

    for (auto* id : { ParamIDs::pedCompAmount, ParamIDs::pedCompSustain, ParamIDs::pedBoostDrive,
                      ParamIDs::pedBoostTone, ParamIDs::pedDistDrive, ParamIDs::pedDistTone, ParamIDs::pedDistLevel,
                      ParamIDs::pedChorusRate, ParamIDs::pedChorusDepth, ParamIDs::pedChorusMix,
                      ParamIDs::pedDelayTime, ParamIDs::pedDelayFeedback, ParamIDs::pedDelayMix,
                      ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping })
        setParam (p, id, 10.0f);
}

inline const std::vector<Config>& configs()
{
    static const std::vector<Config> list {
        { "default", "all parameters at their defaults", 0.0, [] (auto&) {} },
        { "clean", "clean switch on", 0.0, [] (auto& p) { setParam (p, ParamIDs::clean, 1.0f); } },
        { "pedals", "every pedal on, full settings, reverb", 0.0, allPedalsFull },
        { "ir0.5", "Custom IR, 0.5 s stereo", 0.5, [] (auto&) {} },
        { "ir2", "Custom IR, 2 s stereo", 2.0, [] (auto&) {} },
        { "pedals+ir1", "every pedal + reverb + Custom IR 1 s stereo", 1.0, allPedalsFull },
        { "eq", "post-cabinet EQ active (all ten bands moved)", 0.0, [] (auto& p)
          {
              const float gains[] { 3.0f, -2.0f, 4.5f, -6.0f, 2.0f, 1.5f, -3.0f, 5.0f, -1.0f, 2.5f };
              for (int b = 0; b < ParamIDs::numEqBands; ++b)
                  setParam (p, ParamIDs::eqBands[(size_t) b], gains[b]);
          } },
    };
    return list;
}

// Stereo decaying noise, the shape of a cabinet or room response, written once per rate.
inline juce::File impulseResponseFile (const juce::File& dir, double seconds, double sampleRate)
{
    auto file = dir.getChildFile ("ir_" + juce::String (seconds) + "s_" + juce::String ((int) sampleRate) + ".wav");
    if (file.existsAsFile())
        return file;

    const int length = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> ir (2, length);
    juce::Random random (1234);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ir.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f)
                                     * std::exp (-6.9f * (float) i / (float) length));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (ir, 0, length))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
    return file;
}

// The guitar take resampled to `sampleRate`, stereo; or a synthetic pluck pattern.
inline juce::AudioBuffer<float> loadInput (const juce::File& file, double sampleRate)
{
    juce::AudioBuffer<float> out;

    if (file != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }

        juce::AudioBuffer<float> source ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&source, 0, source.getNumSamples(), 0, true, true);

        const double ratio = reader->sampleRate / sampleRate;
        const int length = (int) ((double) source.getNumSamples() / ratio) - 8;
        out.setSize (2, length);
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, source.getReadPointer (juce::jmin (ch, source.getNumChannels() - 1)),
                                  out.getWritePointer (ch), length);
        }
        return out;
    }

    // Decaying harmonic plucks, a new note every half second.
    const int length = (int) (4.0 * sampleRate);
    out.setSize (2, length);
    const double notes[] { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6, 164.8, 123.5 };
    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        const int n = (int) (t / 0.5);
        const double local = t - 0.5 * n;
        double s = 0.0;
        for (int h = 1; h <= 12; ++h)
            s += std::sin (juce::MathConstants<double>::twoPi * notes[n % 8] * h * local) / h;
        const auto v = (float) (0.25 * s * std::exp (-4.0 * local));
        out.setSample (0, i, v);
        out.setSample (1, i, v);
    }
    return out;
}

struct Result
{
    double realTimeFactor = 0.0;   // best of the timed passes
    double worstBlockLoad = 0.0;   // the slowest block's time over its duration
    double steadyWorstLoad = 0.0;  // the same for the slowest block position, at its fastest over the passes
    double machineWorstLoad = 0.0; // the worst block of a constant workload of the same mean time
    long allocations = 0;          // over all timed passes
    long lockWaits = 0;            // the same for lock acquisitions and condition waits
    double irSeconds = 0.0;        // length of the response the convolver plays

    // The mean cost of one stereo frame, and the share of one core that one instance takes.
    double nanosecondsPerFrame (double sampleRate) const noexcept { return 1.0e9 / (realTimeFactor * sampleRate); }
    double coreShare() const noexcept { return 1.0 / realTimeFactor; }
};

inline void processBlock (VirtualAmplifierProcessor& p, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
}

// Until the convolver plays at least half the expected length (trimming shortens it) and the
// crossfade is over.
inline bool waitForImpulseResponse (VirtualAmplifierProcessor& p, const juce::AudioBuffer<float>& block, int expectedLength,
                             double sampleRate)
{
    return playUntilImpulseResponseTaken (p, block.getNumSamples(), sampleRate,
                                          [expectedLength] (int length) { return length >= expectedLength / 2; }, 30.0);
}

inline Result run (const Config& config, double sampleRate, int blockSize, const juce::AudioBuffer<float>& input,
            double seconds, int repeats, const juce::File& tmpDir)
{
    VirtualAmplifierProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    config.apply (p);

    juce::AudioBuffer<float> block (2, blockSize);

    if (config.irSeconds > 0.0)
    {
        p.loadCustomImpulseResponse (impulseResponseFile (tmpDir, config.irSeconds, sampleRate));
        if (! waitForImpulseResponse (p, block, (int) (config.irSeconds * sampleRate), sampleRate))
        {
            std::fprintf (stderr, "the convolver did not take the response\n");
            std::exit (1);
        }
    }

    const int inputLength = input.getNumSamples();
    int position = 0;
    auto nextBlock = [&]
    {
        // The input, looped, in at most two copies per channel (a wrap may fall inside the block).
        for (int done = 0; done < blockSize;)
        {
            const int n = juce::jmin (blockSize - done, inputLength - position);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, done, input, ch, position, n);
            done += n;
            position = (position + n) % inputLength;
        }
        processBlock (p, block);
    };

    // Warm-up: the first parameter read, the cabinet design and cold caches.
    for (int done = 0; done < (int) (0.25 * sampleRate); done += blockSize)
        nextBlock();

    // Whole multiples of 16384 samples, so that work that recurs with the period of a convolver
    // partition (4096 samples at most) falls on the same block positions in every pass.
    const long alignment = juce::jmax (1L, 16384L / blockSize);
    const long numBlocks = juce::jmax (1L, (long) (seconds * sampleRate / blockSize) / alignment) * alignment;
    Result r;

    BlockTiming::Times t;
    std::vector<double> fastestAtPosition ((size_t) numBlocks);
    const auto activity = testing_support::watchThread ([&] { t = BlockTiming::time (nextBlock, fastestAtPosition, repeats); });
    const auto machine = BlockTiming::timeConstantWork (t.bestPass / (double) numBlocks, numBlocks, repeats);

    const double blockSeconds = blockSize / sampleRate;
    r.realTimeFactor = (double) numBlocks * blockSeconds / juce::jmax (1.0e-9, t.bestPass);
    r.worstBlockLoad = t.worstBlock / blockSeconds;
    r.steadyWorstLoad = t.steadyWorst / blockSeconds;
    r.machineWorstLoad = machine.worstBlock / blockSeconds;
    r.allocations = activity.allocations;
    r.lockWaits = activity.lockWaits;
    r.irSeconds = config.irSeconds > 0.0 ? p.getCustomIrSize() / sampleRate : 0.0;
    return r;
}

} // namespace ProcessorRun
