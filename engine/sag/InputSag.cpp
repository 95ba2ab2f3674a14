#include "InputSag.h"

#include "../dsp/BlockGain.h"
#include "../dsp/OnePole.h"

void InputSag::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    attack = OnePole::coefficient ((float) spec.sampleRate, attackSeconds);
    release = OnePole::coefficient ((float) spec.sampleRate, releaseSeconds);
    reset();
}

void InputSag::process (juce::dsp::AudioBlock<float> block, float gateEnvelope) noexcept
{
    if (gateEnvelope > followAbove)
        envelope += (gateEnvelope - envelope) * attack;
    else
        envelope += (0.0f - envelope) * release;

    applyBlockGain (block, getGain());
}
