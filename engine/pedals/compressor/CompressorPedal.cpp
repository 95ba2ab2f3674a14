#include "CompressorPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"
#include "../../dsp/KernelVersions.h"
#include "../StereoLanes.h"

namespace
{
using SimdMath::Vec;
using Curve = CompressorPedal::Curve;

// The peak envelope, one sample at a time, both channels at once: rises at the attack
// coefficient, falls at the release one.
template <bool stereo>
inline void followEnvelope (Vec& envelope, const Curve& c, const float* left, const float* right,
                            float* envLeft, float* envRight, int numSamples) noexcept
{
    const Vec attack = SimdMath::splat (c.attack), release = SimdMath::splat (c.release);
    Vec y = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        const Vec x = SimdMath::abs (Vec { left[i], stereo ? right[i] : 0.0f, 0.0f, 0.0f });
        const Vec cte = SimdMath::select (x > y, attack, release);
        y = x + cte * (y - x);
        envLeft[i] = y[0];
        if constexpr (stereo)
            envRight[i] = y[1];
    }

    if constexpr (! stereo)
        y[1] = envelope[1];
    envelope = y;
}

forcedinline void followStereo (Vec& envelope, const Curve& c, const float* left, const float* right,
                                float* envLeft, float* envRight, int numSamples) noexcept
{
    followEnvelope<true> (envelope, c, left, right, envLeft, envRight, numSamples);
}

forcedinline void followMono (Vec& envelope, const Curve& c, const float* left, float* envLeft, int numSamples) noexcept
{
    followEnvelope<false> (envelope, c, left, nullptr, envLeft, nullptr, numSamples);
}

// Below the threshold the gain is exactly 1 and the sample stays as it is; four envelope
// values at a time are checked before any sample needs the curve. The curve is the C
// library's powf, one call per sample, as the framework makes it: a vector pow would round
// differently now and then.
forcedinline void applyCurve (const Curve& c, const float* env, float* x, int numSamples) noexcept
{
    const Vec threshold = SimdMath::splat (c.threshold);
    int i = 0;
    for (; i + SimdMath::lanes <= numSamples; i += SimdMath::lanes)
    {
        const SimdMath::IVec below = SimdMath::load (env + i) < threshold;
        if ((below[0] & below[1] & below[2] & below[3]) != 0)
            continue;

        for (int k = i; k < i + SimdMath::lanes; ++k)
            if (! (env[k] < c.threshold))
                x[k] = std::pow (env[k] * c.thresholdInverse, c.exponent) * x[k];
    }

    for (; i < numSamples; ++i)
        if (! (env[i] < c.threshold))
            x[i] = std::pow (env[i] * c.thresholdInverse, c.exponent) * x[i];
}
} // namespace

void CompressorPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
    for (auto& e : envelopes)
        e.assign (juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize), 0.0f);
    reset(); // the settings are worked out when the pedal plays
}

float CompressorPedal::coefficient (float timeMs) const noexcept
{
    return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / timeMs);
}

void CompressorPedal::applySettings() noexcept
{
    curve.threshold = juce::Decibels::decibelsToGain (params.thresholdDb, -200.0f);
    curve.thresholdInverse = 1.0f / curve.threshold;
    curve.exponent = 1.0f / params.ratio - 1.0f;
    curve.attack = coefficient (params.attackMs);
    curve.release = coefficient (params.releaseMs);
}

void CompressorPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    applySettings();

    forEachStereoChunk (block, (int) envelopes[0].size(), [this] (float* left, float* right, int n)
    {
        if (right != nullptr)
        {
            KernelVersions::run<followStereo> (envelope, curve, left, right, envelopes[0].data(), envelopes[1].data(), n);
            KernelVersions::run<applyCurve> (curve, envelopes[1].data(), right, n);
        }
        else
        {
            KernelVersions::run<followMono> (envelope, curve, left, envelopes[0].data(), n);
        }
        KernelVersions::run<applyCurve> (curve, envelopes[0].data(), left, n);
    });

    if (const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) 2); numChannels > 0 && ! envelopes[0].empty())
        applyBlockGain (block.getSubsetChannelBlock (0, numChannels), Decibels::toGain (params.makeUpDb));
}
