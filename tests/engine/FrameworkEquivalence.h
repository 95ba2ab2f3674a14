#pragma once

// Test material and drivers for checking a stage against the same formulas built from the
// framework's own classes: the difference must stay 100 dB below the signal.
#include "StageTestSupport.h"

#include <random>

namespace stage_testing
{
constexpr double maxErrorDb = -100.0;

// One slice of a run through both: the framework's processor (a context) and ours (a block),
// on the first `channels` channels.
template <typename Reference, typename Ours>
void processSlice (Reference& reference, Ours& ours, juce::AudioBuffer<float>& expected, juce::AudioBuffer<float>& actual,
                   int start, int numSamples, int channels)
{
    juce::dsp::AudioBlock<float> e (expected), a (actual);
    auto eb = e.getSubBlock ((size_t) start, (size_t) numSamples).getSubsetChannelBlock (0, (size_t) channels);
    reference.process (juce::dsp::ProcessContextReplacing<float> (eb));
    ours.process (a.getSubBlock ((size_t) start, (size_t) numSamples).getSubsetChannelBlock (0, (size_t) channels));
}

// Test material at a given rate: `kind` picks a realistic or an extreme signal.
enum class Signal { plucks, noise, sweep, square, burstAfterSilence };

inline juce::AudioBuffer<float> makeSignal (Signal kind, int channels, int length, double sampleRate, float level)
{
    juce::AudioBuffer<float> b (channels, length);
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* x = b.getWritePointer (ch);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double v = 0.0;
            switch (kind)
            {
                case Signal::plucks:
                {
                    const double local = std::fmod (t, 0.25);
                    const double f0 = 82.41 * (1 + (int) (t / 0.25) % 5) * (ch == 0 ? 1.0 : 1.5);
                    for (int h = 1; h <= 8; ++h)
                        v += std::sin (juce::MathConstants<double>::twoPi * f0 * h * local) / h;
                    v *= std::exp (-12.0 * local) * 0.5;
                    break;
                }
                case Signal::noise: v = uniform (rng); break;
                case Signal::sweep:
                    phase += juce::MathConstants<double>::twoPi * (20.0 + (sampleRate * 0.45) * i / length) / sampleRate;
                    v = std::sin (phase);
                    break;
                case Signal::square: v = std::fmod (t * (110.0 + 55.0 * ch), 1.0) < 0.5 ? 1.0 : -1.0; break;
                case Signal::burstAfterSilence: v = i < length / 2 ? 0.0 : uniform (rng) * 0.2; break;
            }
            x[i] = level * (float) v;
        }
    }
    return b;
}

const Signal allSignals[] { Signal::plucks, Signal::noise, Signal::sweep, Signal::square, Signal::burstAfterSilence };

using Svf = juce::dsp::StateVariableTPTFilter<float>;

// A pedal against `reference (buffer, channels)`, block by block, with a mono block now and then
// (which must leave the right channel's filter states alone).
template <typename Pedal, typename Reference>
double pedalErrorDb (Pedal& pedal, Reference&& reference, double rate, int blockSize, Signal kind)
{
    const int length = (int) (rate * 0.2);
    const auto input = makeSignal (kind, 2, length, rate, 0.5f);
    auto expected = input, actual = input;

    int blockIndex = 0;
    for (int start = 0; start < length; start += blockSize, ++blockIndex)
    {
        const int n = juce::jmin (blockSize, length - start);
        const int channels = blockIndex % 6 == 4 ? 1 : 2;
        juce::AudioBuffer<float> e (expected.getArrayOfWritePointers(), channels, start, n);
        juce::AudioBuffer<float> a (actual.getArrayOfWritePointers(), channels, start, n);
        reference (e, channels);
        pedal.process (juce::dsp::AudioBlock<float> (a));
    }
    return errorDb (expected, actual);
}

inline void shape (juce::AudioBuffer<float>& b, float preGain, float (*shaper) (float))
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, shaper (preGain * b.getSample (ch, i)));
}
} // namespace stage_testing
