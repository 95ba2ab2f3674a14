/*
 * Runs the amplifier's stages in place on one block, each reading what the one before it wrote.
 * The order in process() defines the sound, while prepare(), reset() and setParameters() pass the
 * same calls on to the stages. Prepare the chain first, then set parameters, then process. Cabinet
 * and tone stack may be merged into one pass when the equaliser is inactive.
 */
#include "AmpChain.h"

#include <array>

AmpChain::AmpChain()
{
    for (auto* gain : { &masterGain, &outputGain })
    {
        // A new chain is silent until setParameters() supplies the two levels. With no ramp, a new
        // gain applies at once.
        gain->setGainLinear (0.0f);
        gain->setRampDurationSeconds (0.0);
    }
}

void AmpChain::prepare (const juce::dsp::ProcessSpec& spec, const Params& current)
{
    pedals.prepare (spec);
    gate.prepare (spec);
    sag.prepare (spec);
    limiter.prepare (spec);
    preamp.prepare (spec);
    cabinet.prepare (spec, current.cabinet);
    eq.prepare (spec, current.eq);
    toneStack.prepare (spec);
    driveCompensation.prepare (spec);
    masterGain.prepare (spec);
    reverb.prepare (spec);
    outputGain.prepare (spec);
}

void AmpChain::reset() noexcept
{
    // The two gains are not in this list: without a ramp they carry nothing over from earlier
    // audio.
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
    // The sag stage is absent because Params holds no settings for it.
    pedals.setParameters (p.pedals);
    gate.setParameters (p.gate);
    limiter.setParameters (p.limiter);
    preamp.setParameters (p.preamp);
    cabinet.setParameters (p.cabinet);
    eq.setParameters (p.eq);
    toneStack.setParameters (p.toneStack);
    driveCompensation.setParameters (p.driveCompensation);
    // Converted from decibels to a linear factor: 0 dB is 1, -6 dB about 0.5.
    masterGain.setGainDecibels (p.masterDb);
    reverb.setParameters (p.reverb);
    outputGain.setGainDecibels (p.outputDb);
}

void AmpChain::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Refers to the block's own samples, so the gain stages work on what the other stages left
    // there.
    const juce::dsp::ProcessContextReplacing<float> context (block);

    processPedals (block);
    inputStages (block);
    preamp.process (block);
    cabinetToToneStack (block);
    driveCompensation.process (block);
    masterGain.process (context);
    reverb.process (block);
    outputGain.process (context);
}

void AmpChain::cabinetToToneStack (juce::dsp::AudioBlock<float> block) noexcept
{
    // With no equaliser between them, the voicing and the tone stack go in one pass.
    bool toneStackDone = false;
    // A null pointer here, from an active equaliser or a tone stack without designed filters,
    // selects the separate passes. processThen() has to run the cabinet even when it returns
    // false, since nothing below makes up for it; false only means that the tone stack is still to
    // run.
    if (auto* toneFilters = eq.isActive() ? nullptr : toneStack.designedFilters())
        toneStackDone = cabinet.processThen (block, *toneFilters);
    else
        cabinet.process (block);

    // Runs on every path. The tone stack can already be done here only if the equaliser was
    // inactive, so an active one always comes between cabinet and tone stack.
    eq.process (block);
    if (! toneStackDone)
        toneStack.process (block);
}

void AmpChain::processPedals (juce::dsp::AudioBlock<float> block) noexcept
{
    pedals.process (block);
}

void AmpChain::inputStages (juce::dsp::AudioBlock<float> block) noexcept
{
    InputStages::process (gate, sag, limiter, block);
}
