#pragma once

#include "ProcessorFixture.h"
#include "OfflineImpulseResponse.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Helpers for the reliability suites: effect set-ups, impulse-response files and waiting for
// the convolver to take a response.
namespace reliability
{
using testing_support::setParam;

inline void enableDelay (VirtualAmplifierProcessor& p)
{
    setParam (p, ParamIDs::pedDelayOn, 1.0f);
    setParam (p, ParamIDs::pedDelayFeedback, 10.0f);
    setParam (p, ParamIDs::pedDelayMix, 10.0f);
    setParam (p, ParamIDs::pedDelayTime, 0.0f);
}

inline void enableReverb (VirtualAmplifierProcessor& p)
{
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    setParam (p, ParamIDs::reverbMix, 10.0f);
    setParam (p, ParamIDs::reverbSize, 10.0f);
}

inline void enableChorus (VirtualAmplifierProcessor& p)
{
    setParam (p, ParamIDs::pedChorusOn, 1.0f);
    setParam (p, ParamIDs::pedChorusDepth, 10.0f);
    setParam (p, ParamIDs::pedChorusMix, 10.0f);
}

inline void enableEverything (VirtualAmplifierProcessor& p)
{
    for (auto* id : { ParamIDs::pedCompOn, ParamIDs::pedBoostOn, ParamIDs::pedDistOn })
        setParam (p, id, 1.0f);
    enableDelay (p);
    enableReverb (p);
    enableChorus (p);
    for (auto* id : ParamIDs::eqBands)
        setParam (p, id, 12.0f);
}

// Writes `channels` x `length` samples made by `fill (channel, index)` as a WAV file.
inline juce::File writeWav (const juce::File& file, int channels, int length, double sampleRate, int bits,
                            const std::function<float (int, int)>& fill)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        return file;

    juce::AudioBuffer<float> chunk (channels, 65536);
    for (int start = 0; start < length; start += chunk.getNumSamples())
    {
        const int n = juce::jmin (chunk.getNumSamples(), length - start);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                chunk.setSample (ch, i, fill (ch, start + i));
        writer->writeFromAudioSampleBuffer (chunk, 0, n);
    }
    return file;
}

// A short decaying cabinet-like response.
inline float cabinetTap (int, int i)
{
    return std::exp (-0.01f * (float) i) * std::cos (0.3f * (float) i);
}

// Feeds silence through the whole processor until the convolver plays a response of a size
// accepted by `done`, then past its crossfade. Returns false on timeout.
inline bool processUntilImpulseResponse (VirtualAmplifierProcessor& p, int blockSize, double sampleRate,
                                         const std::function<bool (int)>& done, double timeoutSeconds = 20.0)
{
    return playUntilImpulseResponseTaken (p, blockSize, sampleRate, done, timeoutSeconds);
}
} // namespace reliability
