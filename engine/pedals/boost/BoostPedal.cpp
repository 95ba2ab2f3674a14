#include "BoostPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"
#include "../../dsp/Waveshapers.h"
#include "../StereoLanes.h"

void BoostPedal::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    highPass.prepare (spec.sampleRate);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (highPassHz);
    highPass.setResonance (filterResonance);

    lowPass.prepare (spec.sampleRate);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setResonance (filterResonance);
}

void BoostPedal::reset() noexcept
{
    highPass.reset();
    lowPass.reset();
}

void BoostPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    lowPass.setCutoffFrequency (params.toneHz);
    const float inputGain = Decibels::toGain (params.inputGainDb);

    // High-pass, shaper, tone low-pass, one sample at a time with both channels side by side.
    auto hp = highPass, lp = lowPass; // locals stay in registers
    processInStereoLanes (block, [&] (StereoFilters::Vec x)
    {
        return lp.processSample (Waveshapers::boost (inputGain * hp.processSample (x)));
    }, { &hp, &lp });
    highPass = hp;
    lowPass = lp;

    applyBlockGain (block, Decibels::toGain (params.outputGainDb));
}
