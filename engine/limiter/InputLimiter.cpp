/*
 * Turns decibel and time settings into the linear levels and coefficients that nextGain() and
 * clip() read, and runs those two over a block. All channels share one envelope and one gain,
 * taken from the loudest channel of each frame. prepare() has to come first: until then the
 * coefficients are zero and the gain stays put.
 */
#include "InputLimiter.h"

#include "../dsp/Decibels.h"
#include "../dsp/OnePole.h"

void InputLimiter::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    const auto sampleRate = (float) spec.sampleRate;
    attack = OnePole::coefficient (sampleRate, attackSeconds);
    fastRelease = OnePole::coefficient (sampleRate, fastReleaseSeconds);
    slowRelease = OnePole::coefficient (sampleRate, slowReleaseSeconds);
    gainFall = OnePole::coefficient (sampleRate, gainFallSeconds);
    gainRise = OnePole::coefficient (sampleRate, gainRiseSeconds);
    // The envelope and gain carry on through a new preparation.
}

void InputLimiter::reset() noexcept
{
    limiterEnvelope = 0.0f;
    limiterGain = 1.0f;
}

void InputLimiter::setParameters (const Params& newParams) noexcept
{
    ceiling = Decibels::toGain (newParams.thresholdDb);
    kneeStart = Decibels::toGain (newParams.thresholdDb - kneeDb);
    kneeWidth = juce::jmax (1.0e-6f, ceiling - kneeStart);
}

float InputLimiter::softClip (float magnitude) const noexcept
{
    // tanh is 0 at the ceiling, so the curve meets the unclipped signal without a step. At twice
    // the ceiling it gives 1 + 0.15 * tanh (0.85), about 1.10 times the ceiling.
    return ceiling + clipHeadroom * ceiling * std::tanh (clipSteepness * (magnitude - ceiling) / juce::jmax (1.0e-6f, ceiling));
}

void InputLimiter::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = block.getNumChannels();
    // Sample writes could alias the float members; a local copy lets the compiler keep envelope
    // and gain in registers. It must be stored back after the loop, or the next block would start
    // from stale state.
    auto limiter = *this;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        float peak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (block.getChannelPointer (ch)[i]));

        const float gain = limiter.nextGain (peak);
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& sample = block.getChannelPointer (ch)[i];
            sample = limiter.clip (sample * gain);
        }
    }
    *this = limiter;
}
