#pragma once

#include <juce_dsp/juce_dsp.h>

#include "../dsp/StereoFilters.h"
#include "../dsp/SimdMath.h"

// The preamp run at four times the sample rate: gain, 720 Hz high-pass, soft shaper, 6.5 kHz
// low-pass, exponential shaper, 12 kHz low-pass, hard shaper.
//
// One pass per block with every stage inlined, where a juce::dsp::ProcessorChain of Gain,
// StateVariableTPTFilter and WaveShaper made seven passes and a call per sample. The filters
// step one sample at a time with the left and right channels in two lanes; the shapers take
// two samples of both channels at once, [L(t), R(t), L(t+1), R(t+1)].
class PreampChain
{
public:
    static constexpr size_t maxChannels = 2;

    // The framework's state variable filter, same arithmetic, both channels in two lanes.
    using Filter = StereoFilters::TptFilter;

    // Shapers of four samples; the scalar definitions are in Waveshapers.h.
    static forcedinline SimdMath::Vec shaperSoft (SimdMath::Vec x) noexcept
    {
        return SimdMath::tanh (x + 0.1f * x * x);
    }

    // 1 - e^-a for a > 0 and e^a - 1 = -(1 - e^-|a|) otherwise, subtracting from 1 as
    // Waveshapers::exponential does for a > 0, so that small values round the same way.
    static forcedinline SimdMath::Vec shaperExp (SimdMath::Vec x) noexcept
    {
        const SimdMath::Vec a = 2.0f * x;
        return SimdMath::copySign (1.0f - SimdMath::expNonPositive (-SimdMath::abs (a)), a);
    }

    // tanh (y) for y > 0, 1.1 tanh (0.8 y) otherwise: for positive y the larger of y and 0.8 y is
    // y, for negative y it is 0.8 y; the sign of tanh picks 1.1 t the same way.
    static forcedinline SimdMath::Vec shaperHard (SimdMath::Vec x) noexcept
    {
        const SimdMath::Vec y = 2.5f * x;
        const SimdMath::Vec t = SimdMath::tanh (SimdMath::max (y, 0.8f * y));
        return SimdMath::min (t, 1.1f * t);
    }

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
