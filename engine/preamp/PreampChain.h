#pragma once

#include <juce_dsp/juce_dsp.h>

#include "../dsp/StereoFilters.h"
#include "../dsp/SimdMath.h"

// The preamp run at four times the sample rate: gain, 720 Hz high-pass, soft shaper, 6.5 kHz
// low-pass, exponential shaper, 12 kHz low-pass, hard shaper.
//
// One kernel per block with every stage inlined, where a juce::dsp::ProcessorChain of Gain,
// StateVariableTPTFilter and WaveShaper made seven passes and a call per sample. The three
// filters step one frame at a time side by side in the lanes of one vector, each a chunk behind
// the one before it, and each shaper then runs over a whole chunk at the build's full width.
class PreampChain
{
public:
    static constexpr size_t maxChannels = 2;

    // The framework's state variable filter, same arithmetic, both channels in two lanes.
    using Filter = StereoFilters::TptFilter;

    // Shapers of four, eight or sixteen samples; the scalar definitions are in Waveshapers.h.
    // The wide ones are inlined into kernels built for their width.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wpsabi"
    template <typename V>
    static forcedinline V shaperSoft (V x) noexcept
    {
        return SimdMath::tanh (x + 0.1f * x * x);
    }

    // 1 - e^-a for a > 0 and e^a - 1 = -(1 - e^-|a|) otherwise, subtracting from 1 as
    // Waveshapers::exponential does for a > 0, so that small values round the same way.
    template <typename V>
    static forcedinline V shaperExp (V x) noexcept
    {
        const V a = 2.0f * x;
        return SimdMath::copySign (1.0f - SimdMath::expNonPositive (-SimdMath::abs (a)), a);
    }

    // tanh (y) for y > 0, 1.1 tanh (0.8 y) otherwise: for positive y the larger of y and 0.8 y is
    // y, for negative y it is 0.8 y; the sign of tanh picks 1.1 t the same way.
    template <typename V>
    static forcedinline V shaperHard (V x) noexcept
    {
        const V y = 2.5f * x;
        const V t = SimdMath::tanh (SimdMath::max (y, 0.8f * y));
        return SimdMath::min (t, 1.1f * t);
    }
   #pragma GCC diagnostic pop

    void prepare (const juce::dsp::ProcessSpec& oversampledSetup) noexcept;
    void reset() noexcept;

    // As juce::dsp::Gain with a ramp of 0 s: the new gain holds from the next sample.
    void setGainDecibels (float decibels) noexcept { preampGain = juce::Decibels::decibelsToGain (decibels); }
    float getGainLinear() const noexcept { return preampGain; }

    // In place, at the oversampled rate, on the first maxChannels channels.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    Filter preampHighPass, preampLowPassA, preampLowPassB;

private:
    float preampGain = 0.0f; // linear, into the first shaper
};
