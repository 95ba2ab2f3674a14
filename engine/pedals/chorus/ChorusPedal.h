#pragma once

#include <juce_dsp/juce_dsp.h>

// The framework's chorus.
class ChorusPedal
{
public:
    struct Params
    {
        float rateHz = 1.27f;
        float depth = 0.5f;          // 0..1
        float centreDelayMs = 12.0f;
        float feedback = 0.05f;
        float mix = 0.35f;           // wet share, 0..1
    };

    void prepare (const juce::dsp::ProcessSpec& spec) { chorus.prepare (spec); }
    void reset() noexcept { chorus.reset(); }
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    juce::dsp::Chorus<float> chorus;
};
