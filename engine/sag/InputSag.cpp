/*
 * Multiplies every channel of a frame by one gain, which follows the gate's envelope.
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
    // The envelope advances in this copy, which has to be stored back after the loop for the next
    // block to carry on from it.
    auto sag = *this;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float gain = sag.nextGain (gateEnvelope[i]);
        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= gain;
    }
    *this = sag;
}
