#pragma once

#include <juce_dsp/juce_dsp.h>

// Keeps the preamp's input under a ceiling that falls as the drive rises: a peak envelope with
// a fast attack and two release speeds, a soft knee 6 dB below the ceiling, and a tanh clip
// that lets through at most 15 % above it.
class InputLimiter
{
public:
    struct Params
    {
        float thresholdDb = -2.5f;
    };

    static constexpr float attackSeconds = 0.0006f;
    static constexpr float fastReleaseSeconds = 0.04f;   // once the input is well below the envelope
    static constexpr float slowReleaseSeconds = 0.18f;
    static constexpr float fastReleaseBelow = 0.55f;     // "well below": under 55 % of the envelope
    static constexpr float gainFallSeconds = 0.0004f;
    static constexpr float gainRiseSeconds = 0.02f;
    static constexpr float kneeDb = 6.0f;
    static constexpr float clipHeadroom = 0.15f;         // how far above the ceiling the clip reaches
    static constexpr float clipSteepness = 0.85f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    float getCeiling() const noexcept { return ceiling; }

    // One frame whose largest magnitude over the channels is `peak`: the gain every channel of
    // it takes before clip().
    forcedinline float nextGain (float peak) noexcept
    {
        float c;
        if (peak > limiterEnvelope)                         c = attack;
        else if (fastReleaseBelow * limiterEnvelope > peak) c = fastRelease;
        else                                                c = slowRelease;
        limiterEnvelope += (peak - limiterEnvelope) * c;

        float target = 1.0f;
        const float e = limiterEnvelope;
        if (e > kneeStart)
        {
            float wanted = ceiling;
            if (e < ceiling)
            {
                const float u = (e - kneeStart) / kneeWidth;
                wanted = u * u * (ceiling - e) + e;
            }
            target = wanted / juce::jmax (1.0e-6f, e);
        }

        limiterGain += (target - limiterGain) * (limiterGain > target ? gainFall : gainRise);
        return limiterGain;
    }

    // A sample after the gain: the soft clip above the ceiling.
    forcedinline float clip (float y) const noexcept
    {
        const float magnitude = std::abs (y);
        if (! (magnitude > ceiling))
            return y;
        return std::copysign (softClip (magnitude), y);
    }

private:
    // Out of line: the clip is rare, and keeps the per-frame loop free of the call.
    float softClip (float magnitude) const noexcept;

    float ceiling = 1.0f, kneeStart = 0.5f, kneeWidth = 0.5f;
    float attack = 0.0f, fastRelease = 0.0f, slowRelease = 0.0f, gainFall = 0.0f, gainRise = 0.0f;
    float limiterEnvelope = 0.0f, limiterGain = 1.0f;
};
