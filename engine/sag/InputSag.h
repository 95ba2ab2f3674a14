#pragma once

#include <juce_dsp/juce_dsp.h>

// The supply sagging under a loud note: the input drops by up to 30 % while the gate's
// envelope is high, and recovers when it falls. Followed sample by sample, so that its time
// constants and its timing are the same whatever the block size.
class InputSag
{
public:
    static constexpr float followAbove = 0.01f;     // envelope level the sag starts to follow
    static constexpr float attackSeconds = 0.01f;
    static constexpr float releaseSeconds = 0.05f;
    static constexpr float depth = 0.5f;            // drop per unit of envelope
    static constexpr float maximumDrop = 0.3f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept { inputSagEnvelope = 0.0f; }

    // `gateEnvelope` holds the noise gate's envelope after each sample of this block.
    void process (juce::dsp::AudioBlock<float> block, const float* gateEnvelope) noexcept;

    // One frame, after the gate's envelope reached `gateEnvelope`: the gain of the frame.
    forcedinline float nextGain (float gateEnvelope) noexcept
    {
        if (gateEnvelope > followAbove)
            inputSagEnvelope += (gateEnvelope - inputSagEnvelope) * attack;
        else
            inputSagEnvelope += (0.0f - inputSagEnvelope) * release;
        return getGain();
    }

    float getEnvelope() const noexcept { return inputSagEnvelope; }
    float getGain() const noexcept { return 1.0f - juce::jmin (maximumDrop, depth * inputSagEnvelope); }

private:
    float attack = 0.0f, release = 0.0f;
    // Carries on through a new preparation, like the gate's envelope it follows.
    float inputSagEnvelope = 0.0f;
};
