#pragma once

#include <juce_dsp/juce_dsp.h>

#include "../StereoFilters.h"
#include "SimdMath.h"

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
    static SimdMath::Vec shapeSoft (SimdMath::Vec x) noexcept;
    static SimdMath::Vec shapeExponential (SimdMath::Vec x) noexcept;
    static SimdMath::Vec shapeHard (SimdMath::Vec x) noexcept;

    void prepare (const juce::dsp::ProcessSpec& oversampledSpec) noexcept;
    void reset() noexcept;

    // As juce::dsp::Gain with a ramp of 0 s: the new gain holds from the next sample.
    void setGainDecibels (float decibels) noexcept { gain = juce::Decibels::decibelsToGain (decibels); }
    float getGainLinear() const noexcept { return gain; }

    // In place, at the oversampled rate, on the first maxChannels channels.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    Filter preampHighPass, preampLowPassA, preampLowPassB;

private:
    template <int kind1, int kind2, int kind3>
    void processSamples (float* left, float* right, bool stereo, size_t numSamples) noexcept;

    float gain = 0.0f;
};
