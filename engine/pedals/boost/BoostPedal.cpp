/*
 * Shapes a block in place between two filters, then applies an output gain. The fixed high-pass is
 * set up once in preparation, while the tone cutoff and both gains are taken from the stored
 * settings on each block. Filter states carry over between blocks, so preparation must come before
 * the first one.
 */
#include "BoostPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"
#include "../../dsp/Waveshapers.h"
#include "../StereoLanes.h"

void BoostPedal::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    boostHighPass.prepare (spec.sampleRate);
    boostHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    boostHighPass.setCutoffFrequency (highPassHz);
    boostHighPass.setResonance (filterResonance);

    boostLowPass.prepare (spec.sampleRate);
    boostLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    boostLowPass.setResonance (filterResonance);
}

void BoostPedal::reset() noexcept
{
    boostHighPass.reset();
    boostLowPass.reset();
}

void BoostPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    boostLowPass.setCutoffFrequency (params.toneHz);
    // Applied after the high-pass and before the shaper, so it sets how hard the shaper is driven.
    const float inputGain = Decibels::toGain (params.inputGainDb);

    // High-pass, shaper, tone low-pass, one sample at a time with both channels side by side.
    auto hp = boostHighPass, lp = boostLowPass; // locals stay in registers
    processInStereoLanes (block, [&] (StereoFilters::Vec x)
    {
        return lp.processSample (Waveshapers::boost (inputGain * hp.processSample (x)));
    }, { &hp, &lp });
    // Carries the filter states into the next block; dropping this would break the signal at block
    // boundaries.
    boostHighPass = hp;
    boostLowPass = lp;

    applyBlockGain (block, Decibels::toGain (params.outputGainDb));
}
