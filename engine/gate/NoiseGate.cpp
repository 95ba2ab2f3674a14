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

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        float peak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (block.getChannelPointer (ch)[i]));

        // Written as a blend rather than "+= (peak - env) * c": with denormals flushed, the
        // step of the latter underflows to zero near 1e-35 and the envelope never reaches 0,
        // which would keep a -100 dB gate open on digital silence for ever.
        const float envelopeCoefficient = peak > gateEnvelope ? attack : release;
        gateEnvelope = gateEnvelope * (1.0f - envelopeCoefficient) + peak * envelopeCoefficient;

        const float target = gateEnvelope > threshold ? 1.0f : 0.0f;
        const float gainCoefficient = target > gateGain ? attack : release;
        gateGain = gateGain * (1.0f - gainCoefficient) + target * gainCoefficient;

        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= gateGain;

        if (envelopeOut != nullptr)
            envelopeOut[i] = gateEnvelope;
    }
}
