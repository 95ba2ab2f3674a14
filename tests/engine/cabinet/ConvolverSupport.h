#pragma once

#include "cabinet/PartitionedConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <random>

// Material and drivers shared by the convolver tests.
namespace convolver_test
{
// Guitar-like plucks on the left, a noise burst after silence on the right.
inline juce::AudioBuffer<float> testSignal (int length, double rate)
{
    juce::AudioBuffer<float> b (2, length);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double local = std::fmod (t, 0.15);
        const double f0 = 110.0 * (1 + (int) (t / 0.15) % 4);
        double pluck = 0.0;
        for (int h = 1; h <= 6; ++h)
            pluck += std::sin (juce::MathConstants<double>::twoPi * f0 * h * local) / h;
        b.setSample (0, i, (float) (0.4 * pluck * std::exp (-12.0 * local)));
        b.setSample (1, i, std::fmod (t, 0.4) < 0.1 ? 0.0f : 0.5f * uniform (rng));
    }
    return b;
}

// A room-like response at `rate`: faint lead-in (trimmed away), decaying noise, silent tail.
inline juce::AudioBuffer<float> testResponse (int channels, int length, double rate, unsigned seed)
{
    juce::AudioBuffer<float> r (channels, length + 40);
    r.clear();
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int ch = 0; ch < channels; ++ch)
    {
        for (int i = 0; i < 7; ++i)
            r.setSample (ch, i, 1.0e-6f);
        for (int i = 0; i < length; ++i)
            r.setSample (ch, 7 + i, length == 1 ? (ch == 0 ? 0.7f : -0.4f)
                                                : uniform (rng) * (float) std::exp (-5.0 * i / rate / (length / rate)));
    }
    return r;
}

// Block sizes: all `fixed`, or random between 1 and `maximum` when fixed is 0.
class BlockSizes
{
public:
    BlockSizes (int fixedSize, int maximumSize) : fixed (fixedSize), maximum (maximumSize) {}
    int next() { return fixed > 0 ? fixed : std::uniform_int_distribution<int> (1, maximum) (rng); }

private:
    int fixed, maximum;
    std::mt19937 rng { 5 };
};

template <typename Convolver>
void play (Convolver& convolver, juce::AudioBuffer<float>& buffer, int start, int end, BlockSizes& sizes)
{
    juce::dsp::AudioBlock<float> all (buffer);
    for (int position = start; position < end;)
    {
        const int n = juce::jmin (sizes.next(), end - position);
        auto block = all.getSubBlock ((size_t) position, (size_t) n);
        convolver.process (juce::dsp::ProcessContextReplacing<float> (block));
        position += n;
    }
}

// Zero-sample blocks until the convolver plays a response of `accepted` length: the swap
// happens inside process(), so the crossfade then starts on the next sample.
template <typename Convolver, typename Accept>
bool swapIn (Convolver& convolver, int channels, Accept&& accepted)
{
    juce::AudioBuffer<float> none (channels, 1);
    const auto started = juce::Time::getMillisecondCounter();
    while (! accepted (convolver.getCurrentIRSize()))
    {
        if (juce::Time::getMillisecondCounter() - started > 30000)
            return false;
        juce::dsp::AudioBlock<float> empty = juce::dsp::AudioBlock<float> (none).getSubBlock (0, 0);
        convolver.process (juce::dsp::ProcessContextReplacing<float> (empty));
        juce::Thread::sleep (1);
    }
    return true;
}

// Energy of (test - reference) over the energy of reference, all channels together, in dB.
inline double errorDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& test, int start, int end)
{
    double signal = 0.0, error = 0.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
        {
            const double r = reference.getSample (ch, i), d = (double) test.getSample (ch, i) - r;
            signal += r * r;
            error += d * d;
        }
    if (error == 0.0)
        return -400.0;
    return signal > 0.0 ? 10.0 * std::log10 (error / signal) : 400.0;
}
} // namespace convolver_test
