#pragma once

#include "../../dsp/SimdMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A peak compressor with make-up gain. Its samples are those of juce::dsp::Compressor<float>
// (a peak ballistics envelope per channel, then the gain curve) run sample by sample: the
// envelope follows both channels in the lanes of one vector, and the gain curve's powf runs
// only where the envelope is over the threshold, as in the framework's class. Only the first two
// channels of a block are processed; a mono block leaves the right envelope as it was.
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
    void reset() noexcept { envelope = SimdMath::Vec {}; }
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // The settings the gain computer runs on, worked out as the framework works them out.
    struct Curve
    {
        float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 0.0f;
        float attack = 0.0f, release = 0.0f; // envelope coefficients per sample
    };

private:
    void applySettings() noexcept;
    float coefficient (float timeMs) const noexcept;

    Params params;
    double expFactor = -0.142;
    Curve curve;
    SimdMath::Vec envelope {};
    std::array<std::vector<float>, 2> envelopes; // one block's envelope per channel
};
