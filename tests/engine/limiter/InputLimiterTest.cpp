// The input limiter built alone. Time constants and levels are typed out here, not read back
// from the stage.
#include "StageTestSupport.h"

using namespace stage_testing;
using testing_support::sine;

namespace
{
constexpr double rate = 48000.0;
}

TEST (InputLimiter, TimeConstantsAndLevels)
{
    // Both figures are held as float, so a constant and its typed value compare equal when they
    // round to the same float.
    struct Row { const char* what; float production, expected; };
    const Row rows[] {
        { "limiter attack (s)",               InputLimiter::attackSeconds,       0.0006f },
        { "limiter fast release (s)",         InputLimiter::fastReleaseSeconds,  0.04f },
        { "limiter slow release (s)",         InputLimiter::slowReleaseSeconds,  0.18f },
        { "limiter fast release below",       InputLimiter::fastReleaseBelow,    0.55f },
        { "limiter gain fall (s)",            InputLimiter::gainFallSeconds,     0.0004f },
        { "limiter gain rise (s)",            InputLimiter::gainRiseSeconds,     0.02f },
        { "limiter knee below ceiling (dB)",  InputLimiter::kneeDb,              6.0f },
        { "limiter clip headroom",            InputLimiter::clipHeadroom,        0.15f },
        { "limiter clip steepness",           InputLimiter::clipSteepness,       0.85f },
    };

    // Exact comparison is right here because nothing is computed on the way. EXPECT goes on after
    // a failure, so one run lists by name every constant that differs.
    for (const auto& r : rows)
        EXPECT_EQ (r.production, r.expected) << r.what;
}

TEST (InputLimiter, SoftCeiling)
{
    InputLimiter limiter;
    limiter.prepare (specOf (rate, 256, 2));
    limiter.setParameters ({ gainToDb (0.5f) });
    ASSERT_NEAR (limiter.getCeiling(), 0.5f, 1.0e-6);

    // A sample of 2.0 at unity gain leaves at 0.5 + 0.075 tanh (2.55), both polarities.
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, 2.0f);
    buffer.setSample (1, 0, -2.0f);
    // One frame is too short for the gain to move. The attack coefficient at 48 kHz is about
    // 0.034, so a peak of 2.0 lifts the envelope from 0 to only about 0.068, well below the knee
    // start near 0.25, and the clip stage alone shapes this sample.
    limiter.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5740910f, 1.0e-6);
    EXPECT_NEAR (buffer.getSample (1, 0), -0.5740910f, 1.0e-6);

    // Held loud, the output never exceeds the ceiling by more than 15 %.
    auto loud = sine (2, 48000, rate, 200.0, 4.0f);
    // The sine peaks at eight times the ceiling. Since tanh stays within 1, the clip stage cannot
    // add more than 0.15 of the ceiling, which gives 0.575 whatever the gain is doing.
    processInBlocks (limiter, loud, 256);
    EXPECT_LE (testing_support::peak (loud), 1.15f * 0.5f + 1.0e-6f);
}

namespace
{
// The input limiter written out step by step from its definition, with its figures typed here.
void referenceLimiter (juce::AudioBuffer<float>& buffer, float sampleRate, float thresholdDb)
{
    // One-pole smoothing: each step covers this fraction of the remaining distance, so about 63 %
    // is covered after the given time. For 0.0006 s at 48 kHz that is 28.8 samples and a
    // coefficient of about 0.034.
    auto coefficient = [sampleRate] (float seconds) { return 1.0f - std::exp (-1.0f / (sampleRate * seconds)); };
    const float attack = coefficient (0.0006f), fastRelease = coefficient (0.04f), slowRelease = coefficient (0.18f);
    const float gainFall = coefficient (0.0004f), gainRise = coefficient (0.02f);
    const float h = std::pow (10.0f, thresholdDb / 20.0f), l = std::pow (10.0f, (thresholdDb - 6.0f) / 20.0f);

    // These start values must match a freshly prepared limiter, because the run is compared from
    // its first sample.
    float envelope = 0.0f, gain = 1.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The loudest channel drives a single envelope and gain, so both channels are scaled alike
        // and keep their balance.
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));

        // From an envelope of 0.9, a peak of 0.2 is below 0.55 * 0.9 = 0.495 and releases fast,
        // while a peak of 0.6 releases slowly. The choice is made anew for every sample.
        const float c = peak > envelope ? attack : (0.55f * envelope > peak ? fastRelease : slowRelease);
        envelope += (peak - envelope) * c;

        float target = 1.0f;
        if (envelope > l)
        {
            // The curve joins without a step: u is 0 at l, where the wanted level is the envelope
            // itself, and at h the wanted level is h. With l 0.25 and h 0.5, an envelope of 0.375
            // gives 0.406 and a target of 1.083, and an envelope of 1.0 gives a target of 0.5.
            const float u = (envelope - l) / std::max (1.0e-6f, h - l);
            const float wanted = envelope >= h ? h : u * u * (h - envelope) + envelope;
            target = wanted / std::max (1.0e-6f, envelope);
        }
        gain += (target - gain) * (gain > target ? gainFall : gainRise);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            // The clip works on the sample after the gain, catching what the smoothed gain is too
            // slow to hold. At m equal to h the tanh term is 0, so the curve is continuous there.
            const float y = buffer.getSample (ch, i) * gain;
            const float m = std::abs (y);
            buffer.setSample (ch, i, m > h ? std::copysign (h + 0.15f * h * std::tanh (0.85f * (m - h) / std::max (1.0e-6f, h)), y)
                                           : y);
        }
    }
}
} // namespace

TEST (InputLimiter, EnvelopeAndGainFollowTheirTimeConstants)
{
    // Loud bursts, a drop of more than 5 dB (fast release) and a smaller one (slow release),
    // silence: every branch of the envelope and the gain runs.
    juce::AudioBuffer<float> input (2, (int) rate);
    // Entries must stay in ascending order of start, since the loop below keeps the last one
    // already reached.
    const struct { int from; float level; } segments[] { { 0, 0.0f }, { 2400, 1.5f }, { 12000, 0.2f }, { 24000, 0.9f },
                                                         { 30000, 0.6f }, { 38000, 0.0f } };
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        float level = 0.0f;
        for (const auto& s : segments)
            if (i >= s.from)
                level = s.level;
        const auto x = level * (float) std::sin (juce::MathConstants<double>::twoPi * 196.0 * i / rate);
        input.setSample (0, i, x);
        input.setSample (1, i, 0.7f * x);
    }

    for (float thresholdDb : { -7.5f, -1.5f, -12.0f })
    {
        SCOPED_TRACE (testing::Message() << "threshold " << thresholdDb << " dB");
        auto expected = input, actual = input;
        referenceLimiter (expected, (float) rate, thresholdDb);

        InputLimiter limiter;
        // A new limiter for each threshold starts from the same state as the reference; one kept
        // across thresholds would carry its envelope and gain over.
        limiter.prepare (specOf (rate, 256, 2));
        limiter.setParameters ({ thresholdDb });
        processInBlocks (limiter, actual, 256);

        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));
        EXPECT_LT (worst, 1.0e-5f);
    }
}
