/*
 * Each block runs through input gain, shaper and tone low-pass, then the output level, with the
 * filter's state carried from block to block.
 */
#include "DistortionPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"
#include "../../dsp/Waveshapers.h"
#include "../StereoLanes.h"

void DistortionPedal::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    distortionLowPass.prepare (spec.sampleRate);
    distortionLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    distortionLowPass.setResonance (filterResonance);
}

void DistortionPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    distortionLowPass.setCutoffFrequency (params.toneHz);
    const float inputGain = Decibels::toGain (params.inputGainDb);

    // The loop works on a local copy, written back afterwards; without that the next block would
    // resume from old filter state.
    auto lp = distortionLowPass;
    processInStereoLanes (block, [&] (StereoFilters::Vec x)
    {
        return lp.processSample (Waveshapers::distortion (inputGain * x));
    }, { &lp });
    distortionLowPass = lp;

    applyBlockGain (block, params.outputGain);
}
