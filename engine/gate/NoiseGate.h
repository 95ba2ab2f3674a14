#pragma once

#include <juce_dsp/juce_dsp.h>

// Opens above a threshold and closes below it, smoothly: a peak envelope over all channels
// drives one gain that every channel shares.
class NoiseGate
{
public:
    struct Params
    {
        float thresholdDb = -100.0f; // -100 dB and below: never closes
    };

    static constexpr float attackSeconds = 0.005f;
    static constexpr float releaseSeconds = 0.15f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    // `envelopeOut`, when given, receives the envelope after each sample (the input sag follows it).
    void process (juce::dsp::AudioBlock<float> block, float* envelopeOut = nullptr) noexcept;

    // One frame whose largest magnitude over the channels is `peak`: the gain every channel of
    // it takes. Inline so that the chain can run the input stages in one loop.
    forcedinline float nextGain (float peak) noexcept
    {
        // Written as a blend rather than "+= (peak - env) * c": with denormals flushed, the
        // step of the latter underflows to zero near 1e-35 and the envelope never reaches 0,
        // which would keep a -100 dB gate open on digital silence for ever.
        const float envelopeCoefficient = peak > gateEnvelope ? attack : release;
        gateEnvelope = gateEnvelope * (1.0f - envelopeCoefficient) + peak * envelopeCoefficient;

        const float target = gateEnvelope > threshold ? 1.0f : 0.0f;
        const float gainCoefficient = target > gateGain ? attack : release;
        gateGain = gateGain * (1.0f - gainCoefficient) + target * gainCoefficient;
        return gateGain;
    }

    float getEnvelope() const noexcept { return gateEnvelope; }
    float getGain() const noexcept { return gateGain; }

private:
    float threshold = 0.0f;
    float attack = 0.0f, release = 0.0f;
    float gateEnvelope = 0.0f, gateGain = 0.0f;
};
