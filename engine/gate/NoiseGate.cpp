#include "NoiseGate.h"

#include "../dsp/Decibels.h"
#include "../dsp/OnePole.h"

void NoiseGate::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    attack = OnePole::coefficient ((float) spec.sampleRate, attackSeconds);
    release = OnePole::coefficient ((float) spec.sampleRate, releaseSeconds);
    // The envelope and gain carry on through a new preparation: the gate does not reopen.
}

void NoiseGate::reset() noexcept
{
    gateEnvelope = 0.0f;
    gateGain = 0.0f;
}

void NoiseGate::setParameters (const Params& newParams) noexcept
{
    threshold = Decibels::toGain (newParams.thresholdDb);
}

void NoiseGate::process (juce::dsp::AudioBlock<float> block, float* envelopeOut) noexcept
{
    const auto numChannels = block.getNumChannels();
    // On a copy: stores to the samples could otherwise alias the state.
    auto gate = *this;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        float peak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (block.getChannelPointer (ch)[i]));

        const float gain = gate.nextGain (peak);
        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= gain;

        if (envelopeOut != nullptr)
            envelopeOut[i] = gate.gateEnvelope;
    }
    *this = gate;
}
