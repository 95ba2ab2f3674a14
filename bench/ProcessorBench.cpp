// Real-time factor, allocations, lock waits and latency of the whole processor, one table per run.
//
//   brontal-bench [--input guitar.flac] [--seconds 4] [--configs default,clean,...]
//                 [--rates 44100,48000,96000] [--blocks 32,64,128,512] [--tmp DIR] [--latency 0|1]
//                 [--repeat 3]
//
// The real-time factor is audio seconds processed per second of the high-resolution clock, on the
// processing thread, best of passes (bench/BlockTiming.h says why not its CPU time).
#include "BenchOptions.h"
#include "BlockTiming.h"
#include "ThreadActivity.h"
#include "VirtualAmplifierProcessor.h"
#include "OfflineImpulseResponse.h"
#include "dsp/InstructionSets.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>


namespace
{
void setParam (VirtualAmplifierProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// ---------------------------------------------------------------------------------------------
struct Config
{
    const char* name;
    const char* description;
    double irSeconds; // 0: built-in cabinet
    std::function<void (VirtualAmplifierProcessor&)> apply;
};

void allPedalsFull (VirtualAmplifierProcessor& p)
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

const std::vector<Config>& configs()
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
juce::File impulseResponseFile (const juce::File& dir, double seconds, double sampleRate)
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
juce::AudioBuffer<float> loadInput (const juce::File& file, double sampleRate)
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
};

void processBlock (VirtualAmplifierProcessor& p, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
}

// Until the convolver plays at least half the expected length (trimming shortens it) and the
// crossfade is over.
bool waitForImpulseResponse (VirtualAmplifierProcessor& p, const juce::AudioBuffer<float>& block, int expectedLength,
                             double sampleRate)
{
    return playUntilImpulseResponseTaken (p, block.getNumSamples(), sampleRate,
                                          [expectedLength] (int length) { return length >= expectedLength / 2; }, 30.0);
}

Result run (const Config& config, double sampleRate, int blockSize, const juce::AudioBuffer<float>& input,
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

// Main peak of a response, to a fraction of a sample (parabola through the peak).
double peakPosition (const std::vector<float>& x)
{
    size_t peak = 1;
    for (size_t i = 1; i + 1 < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[peak]))
            peak = i;
    const double a = x[peak - 1], b = x[peak], c = x[peak + 1];
    const double denominator = a - 2.0 * b + c;
    return (double) peak + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

struct LatencyMeasurement { int reported = 0; double chainPeak = 0.0, filtersPeak = 0.0; };

// An impulse through a transparent setting (clean, drive 0, gate open, a one-sample Custom IR,
// tone knobs at 5), and the same impulse through the chain's filters alone without the
// oversampler (the preamp's three at four times the rate, the tone stack's 900 Hz mid band).
// The difference between the two peaks is the delay the oversampler adds.
LatencyMeasurement measureLatency (double sampleRate, int blockSize, const juce::File& tmpDir)
{
    LatencyMeasurement m;
    auto unitIr = tmpDir.getChildFile ("unit_" + juce::String ((int) sampleRate) + ".wav");
    {
        juce::AudioBuffer<float> ir (2, 4);
        ir.clear();
        ir.setSample (0, 0, 0.5f);
        ir.setSample (1, 0, 0.5f);
        unitIr.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (unitIr), sampleRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (ir, 0, 4);
    }

    VirtualAmplifierProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    setParam (p, ParamIDs::clean, 1.0f);
    setParam (p, ParamIDs::drive, 0.0f);
    setParam (p, ParamIDs::gate, -100.0f);
    for (auto* id : { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::presence })
        setParam (p, id, 5.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    p.loadCustomImpulseResponse (unitIr);
    if (! waitForImpulseResponse (p, block, 1, sampleRate))
        return m;

    for (int done = 0; done < (int) sampleRate; done += blockSize)
    {
        block.clear();
        processBlock (p, block);
    }

    const int length = 8 * blockSize + 1024;
    std::vector<float> out ((size_t) length, 0.0f);
    for (int start = 0; start < length; start += blockSize)
    {
        block.clear();
        if (start == 0)
            block.setSample (0, 0, 0.01f), block.setSample (1, 0, 0.01f);
        processBlock (p, block);
        for (int i = 0; i < blockSize && start + i < length; ++i)
            out[(size_t) (start + i)] = block.getSample (0, i);
    }
    m.reported = p.getLatencySamples();
    m.chainPeak = peakPosition (out);

    using Svf = juce::dsp::StateVariableTPTFilter<float>;
    Svf highPass, lowPassA, lowPassB;
    for (auto* f : { &highPass, &lowPassA, &lowPassB })
        f->prepare ({ 4.0 * sampleRate, 1, 1 });
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (720.0f);
    highPass.setResonance (0.707f);
    lowPassA.setCutoffFrequency (6500.0f);
    lowPassB.setCutoffFrequency (12000.0f);
    juce::IIRFilter mid;
    mid.setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, 900.0, 0.5, 0.9f));

    std::vector<float> filtersOnly ((size_t) length, 0.0f);
    for (int n = 0; n < length; ++n)
    {
        float y = 0.0f;
        for (int phase = 0; phase < 4; ++phase)
        {
            const float x = (n == 0 && phase == 0) ? 1.0f : 0.0f;
            const float v = lowPassB.processSample (0, lowPassA.processSample (0, highPass.processSample (0, x)));
            if (phase == 0)
                y = v;
        }
        filtersOnly[(size_t) n] = mid.processSingleSampleRaw (y);
    }
    m.filtersPeak = peakPosition (filtersOnly);
    return m;
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    BenchOptions::Options options {
        { "--input", "" }, { "--seconds", "4" }, { "--configs", "" },
        { "--rates", "44100,48000,96000" }, { "--blocks", "32,64,128,512" }, { "--tmp", "" },
        { "--latency", "1" }, { "--repeat", "3" }
    };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;

    const juce::File inputFile = options["--input"].isEmpty() ? juce::File() : juce::File (options["--input"]);
    const double seconds = options["--seconds"].getDoubleValue();
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());
    const auto rates = BenchOptions::parseList (options["--rates"]);
    const auto blocks = BenchOptions::parseList (options["--blocks"]);

    // Impulse responses are written here, once per rate.
    const bool ownTmp = options["--tmp"].isEmpty();
    const juce::File tmpDir = ownTmp ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                           .getNonexistentChildFile ("brontal-bench", {})
                                     : juce::File (options["--tmp"]);
    tmpDir.createDirectory();

    std::vector<const Config*> selected;
    for (const auto& c : configs())
        if (options["--configs"].isEmpty()
            || juce::StringArray::fromTokens (options["--configs"], ",", {}).contains (c.name))
            selected.push_back (&c);

    std::printf ("Kernels: %s build (this machine runs up to %s; BRONTAL_INSTRUCTION_SET=baseline or avx2 for less)\n",
                 InstructionSets::name (InstructionSets::active()), InstructionSets::name (InstructionSets::supported()));
    std::printf ("Input: %s; stereo; best of %d passes of %.1f s of audio each\n",
                 inputFile == juce::File() ? "synthetic plucks" : inputFile.getFullPathName().toRawUTF8(), repeats, seconds);
    std::printf ("RT factor: audio seconds per second of the high-resolution clock on the processing thread.\n"
                 "Worst block: the slowest block's time in a further pass, as a share of the block's duration. Steady worst: the\n"
                 "same for the slowest block position, each position at its fastest over %d further passes\n"
                 "(what the processing itself costs, without the interruptions of a busy machine). Machine:\n"
                 "the worst block of a constant workload taking the same mean time per block, timed the same\n"
                 "way right after (the share of the raw worst that the machine alone can add).\n"
                 "Allocs, locks: heap allocations and lock acquisitions or waits on the processing thread\n"
                 "during the timed passes.\n\n", repeats);
    std::printf ("%-11s %7s %6s %10s %12s %13s %8s %7s %6s %6s\n", "config", "rate", "block", "RT factor", "worst block",
                 "steady worst", "machine", "allocs", "locks", "IR s");

    long totalAllocations = 0, totalLockWaits = 0;
    for (double rate : rates)
    {
        const auto input = loadInput (inputFile, rate);
        for (const auto* config : selected)
            for (double blockSize : blocks)
            {
                const auto r = run (*config, rate, (int) blockSize, input, seconds, repeats, tmpDir);
                totalAllocations += r.allocations;
                totalLockWaits += r.lockWaits;
                std::printf ("%-11s %7d %6d %9.1fx %11.1f%% %12.1f%% %7.1f%% %7ld %6ld %6s\n", config->name, (int) rate,
                             (int) blockSize, r.realTimeFactor, 100.0 * r.worstBlockLoad, 100.0 * r.steadyWorstLoad,
                             100.0 * r.machineWorstLoad, r.allocations, r.lockWaits,
                             r.irSeconds > 0.0 ? juce::String (r.irSeconds, 2).toRawUTF8() : "-");
                std::fflush (stdout);
            }
    }

    std::printf ("\nConfigurations:\n");
    for (const auto* config : selected)
        std::printf ("  %-11s %s\n", config->name, config->description);

    if (options["--latency"].getIntValue() != 0)
    {
        std::printf ("\nLatency (clean, drive 0, gate open, a one-sample Custom IR, tone knobs at 5): the main\n"
                     "peak of an impulse through the chain, the same through its filters alone without the\n"
                     "oversampler, and their difference, against the latency reported to the host\n");
        std::printf ("%7s %6s %10s %11s %13s %10s\n", "rate", "block", "reported", "chain peak", "filters peak", "measured");
        for (double rate : rates)
        {
            const auto m = measureLatency (rate, 128, tmpDir);
            std::printf ("%7d %6d %10d %11.2f %13.2f %10.2f\n", (int) rate, 128, m.reported, m.chainPeak,
                         m.filtersPeak, m.chainPeak - m.filtersPeak);
        }
    }

    std::printf ("\nOn the processing thread, all configurations: %ld allocations, %ld lock waits%s\n", totalAllocations,
                 totalLockWaits, testing_support::canCountLockWaits() ? "" : " (not counted in this build)");
    if (ownTmp)
        tmpDir.deleteRecursively();
    return totalAllocations == 0 && totalLockWaits == 0 ? 0 : 1;
}
