#include "AmpChain.h"

AmpChain::AmpChain()
{
    for (auto* gain : { &master, &output })
    {
        gain->setGainLinear (0.0f);
        gain->setRampDurationSeconds (0.0);
    }
}

void AmpChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    pedals.prepare (spec);
    gate.prepare (spec);
    gateEnvelope.assign (spec.maximumBlockSize, 0.0f);
    sag.prepare (spec);
    limiter.prepare (spec);
    preamp.prepare (spec);
    cabinet.prepare (spec);
    eq.prepare (spec);
    toneStack.prepare (spec);
    driveCompensation.prepare (spec);
    master.prepare (spec);
    reverb.prepare (spec);
    output.prepare (spec);
}

void AmpChain::reset() noexcept
{
    pedals.reset();
    gate.reset();
    sag.reset();
    limiter.reset();
    preamp.reset();
    cabinet.reset();
    eq.reset();
    toneStack.reset();
    driveCompensation.reset();
    reverb.reset();
}

void AmpChain::setParameters (const Params& p) noexcept
{
    pedals.setParameters (p.pedals);
    gate.setParameters (p.gate);
    limiter.setParameters (p.limiter);
    preamp.setParameters (p.preamp);
    cabinet.setParameters (p.cabinet);
    eq.setParameters (p.eq);
    toneStack.setParameters (p.toneStack);
    driveCompensation.setParameters (p.driveCompensation);
    master.setGainDecibels (p.masterDb);
    reverb.setParameters (p.reverb);
    output.setGainDecibels (p.outputDb);
}

void AmpChain::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const juce::dsp::ProcessContextReplacing<float> context (block);

    pedals.process (block);
    jassert (block.getNumSamples() <= gateEnvelope.size());
    gate.process (block, gateEnvelope.data());
    sag.process (block, gateEnvelope.data());
    limiter.process (block);
    preamp.process (block);
    cabinet.process (block);
    eq.process (block);
    toneStack.process (block);
    driveCompensation.process (block);
    master.process (context);
    reverb.process (block);
    output.process (context);
}
