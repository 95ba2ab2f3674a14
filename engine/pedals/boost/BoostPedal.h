#pragma once

#include "../../dsp/StereoFilters.h"

// A clean boost: a high-pass that keeps the lows out of the shaper, a soft shaper, a tone
// low-pass and an output level.
class BoostPedal
{
public:
    struct Params
    {
        float inputGainDb = 15.0f;
        float toneHz = 2900.0f;
        float outputGainDb = 4.0f;
    };

    static constexpr float highPassHz = 720.0f;
    static constexpr float filterResonance = 0.707f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    StereoFilters::TptFilter boostHighPass, boostLowPass;
};
