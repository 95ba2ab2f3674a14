#pragma once

// Helpers for tests that build one stage alone: its set-up, block-wise processing, knob
// snapshots for the parameter mapping, and level measurements.
#include "ParameterMapping.h"
#include "ProcessorFixture.h"

#include <juce_dsp/juce_dsp.h>

#include <initializer_list>
#include <utility>

namespace stage_testing
{
inline juce::dsp::ProcessSpec specOf (double sampleRate, int blockSize, int channels)
{
    return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
}

// The table's defaults with a few parameters moved, in their own units.
inline ParameterValues knobs (std::initializer_list<std::pair<ParamIndex, float>> changes)
{
    auto values = ParameterValues::defaults();
    for (const auto& [index, value] : changes)
        values.set (index, value);
    return values;
}

// Calls `process (block)` over `buffer` in blocks of `blockSize` (the last one shorter).
template <typename Process>
void inBlocks (juce::AudioBuffer<float>& buffer, int blockSize, Process&& process)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        process (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, buffer.getNumSamples() - start)));
}

template <typename Stage>
void processInBlocks (Stage& stage, juce::AudioBuffer<float>& buffer, int blockSize)
{
    inBlocks (buffer, blockSize, [&stage] (juce::dsp::AudioBlock<float> block) { stage.process (block); });
}

// Steady-state gain in dB of `process (buffer)` for a quiet sine at `frequency`, on channel 0.
template <typename Process>
double gainDbAt (double sampleRate, double frequency, Process&& process, int channels = 2)
{
    const int length = (int) sampleRate / 2;
    const int window = (int) sampleRate / 10; // whole cycles for the frequencies used
    auto buffer = testing_support::sine (channels, length, sampleRate, frequency, 1.0e-3f);
    const double in = buffer.getRMSLevel (0, length - window, window);
    process (buffer);
    return 20.0 * std::log10 (buffer.getRMSLevel (0, length - window, window) / in);
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

// Energy of (test - reference) relative to the energy of reference, in dB, over all channels'
// worst; -400 for identical buffers.
inline double errorDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& test)
{
    double worst = -400.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
    {
        double signal = 0.0, error = 0.0;
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (ch, i), d = test.getSample (ch, i) - r;
            signal += r * r;
            error += d * d;
        }
        if (error > 0.0)
            worst = juce::jmax (worst, signal > 0.0 ? 10.0 * std::log10 (error / signal) : 400.0);
    }
    return worst;
}

inline float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
inline float gainToDb (float gain) { return 20.0f * std::log10 (gain); }
} // namespace stage_testing
