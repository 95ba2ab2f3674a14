/*
 * Follows the gate's envelope with a one-pole that rises and falls at different speeds, then
 * scales the block by the gain derived from it; prepare() must come first, as zero coefficients
 * never move it.
 */
#include "InputSag.h"

#include "../dsp/OnePole.h"

void InputSag::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    attack = OnePole::coefficient ((float) spec.sampleRate, attackSeconds);
    release = OnePole::coefficient ((float) spec.sampleRate, releaseSeconds);
}

void InputSag::process (juce::dsp::AudioBlock<float> block, const float* gateEnvelope) noexcept
{
    const auto numChannels = block.getNumChannels();

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        if (gateEnvelope[i] > followAbove)
            inputSagEnvelope += (gateEnvelope[i] - inputSagEnvelope) * attack;
        else
            inputSagEnvelope += (0.0f - inputSagEnvelope) * release;

        // One gain serves every channel of the sample: an envelope of 0.4 gives 0.8, and from 0.6
        // upward it stays at 0.7.
        const float gain = getGain();
        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= gain;
    }
}
