#pragma once

#include <juce_dsp/juce_dsp.h>

// A peak compressor with make-up gain: the framework's compressor on the first two channels,
// sample by sample, then the make-up gain.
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
    static constexpr size_t maxChannels = 2;

    Params params;
    bool prepared = false; // the framework's compressor has no channel states before that
    juce::dsp::Compressor<float> compressor;
};
