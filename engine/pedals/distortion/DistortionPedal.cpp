#include "DistortionPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"
#include "../../dsp/Waveshapers.h"
#include "../StereoLanes.h"

void DistortionPedal::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    lowPass.prepare (spec.sampleRate);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setResonance (filterResonance);
}

void DistortionPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    lowPass.setCutoffFrequency (params.toneHz);
    const float inputGain = Decibels::toGain (params.inputGainDb);

    auto lp = lowPass;
    processInStereoLanes (block, [&] (StereoFilters::Vec x)
    {
        return lp.processSample (Waveshapers::distortion (inputGain * x));
    }, { &lp });
    lowPass = lp;

    applyBlockGain (block, params.outputGain);
}
