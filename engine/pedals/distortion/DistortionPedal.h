#pragma once

#include "../../dsp/StereoFilters.h"

// A distortion: high gain into an asymmetric shaper, a tone low-pass and an output level.
class DistortionPedal
{
public:
    struct Params
    {
        float inputGainDb = 26.0f;
        float toneHz = 3350.0f;
        float outputGain = 0.725f; // linear
    };

    static constexpr float filterResonance = 0.707f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept { distortionLowPass.reset(); }
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    StereoFilters::TptFilter distortionLowPass;
};
