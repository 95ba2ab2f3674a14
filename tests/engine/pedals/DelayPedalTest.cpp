// The delay pedal: its times and repeats worked out by hand, and against the framework's delay
// lines, bit for bit.
#include "FrameworkStages.h"
#include "PedalTestSupport.h"

using namespace stage_testing;
using namespace pedal_testing;
using P = ParamIndex;
using framework_stages::FrameworkDelay;

namespace
{
constexpr double rate = 48000.0;
} // namespace

TEST (Pedals, DelayTimesAndRepeats)
{
    // Time 0 gives 50 ms and time 10 gives 600 ms: 2400 and 28800 samples at 48 kHz. With
    // feedback 10 each repeat is 0.75 of the one before; the two sides never feed each other.
    struct Row { float time; int delaySamples; };
    const Row rows[] { { 0.0f, 2400 }, { 10.0f, 28800 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.time);
        DelayPedal delay;
        delay.prepare (specOf (rate, 4800, 2));
        delay.setParameters (pedalsFor ({ { P::pedDelayTime, r.time }, { P::pedDelayMix, 10 }, { P::pedDelayFeedback, 10 } }).delay);

        auto buffer = impulse (2, 3 * r.delaySamples + 100);
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.5f);
        processInBlocks (delay, buffer, 4800);

        const int d = r.delaySamples;
        EXPECT_NEAR (buffer.getSample (0, d), 1.0f, 1.0e-6f);
        EXPECT_EQ (buffer.getSample (0, d - 1), 0.0f);
        EXPECT_EQ (buffer.getSample (0, d + 1), 0.0f);
        EXPECT_NEAR (buffer.getSample (0, 2 * d), 0.75f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (0, 3 * d), 0.75f * 0.75f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (1, d), 0.5f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (1, 2 * d), 0.5f * 0.75f, 1.0e-6f);
    }

    // A mono block: channel 0 with the left line alone.
    DelayPedal delay;
    delay.prepare (specOf (rate, 4800, 1));
    delay.setParameters (pedalsFor ({ { P::pedDelayTime, 0 }, { P::pedDelayMix, 10 } }).delay);
    auto mono = impulse (1, 4800);
    processInBlocks (delay, mono, 4800);
    EXPECT_NEAR (mono.getSample (0, 2400), 1.0f, 1.0e-6f);
    EXPECT_EQ (mono.getSample (0, 0), 0.0f);
}

TEST (PedalVectorEquivalence, DelayMatchesTheFrameworkDelayLines)
{
    // Long enough for the longest echo to come round several times.
    expectIdenticalEverywhere<FrameworkDelay, DelayPedal> (delaySettings, 1.5);
}
