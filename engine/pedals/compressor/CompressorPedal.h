#pragma once

#include <juce_dsp/juce_dsp.h>

// The framework's compressor with make-up gain.
class CompressorPedal
{
public:
    struct Params
    {
        float thresholdDb = -17.0f;
        float ratio = 4.75f;
        float attackMs = 15.0f;
        float releaseMs = 155.0f;
        float makeUpDb = 2.0f;
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept { compressor.reset(); }
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    juce::dsp::Compressor<float> compressor;
};
