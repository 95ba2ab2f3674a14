// The input sag built alone. Time constants and levels are typed out here, not read back from
// the stage.
#include "StageTestSupport.h"

using namespace stage_testing;
using testing_support::sine;

namespace
{
constexpr double rate = 48000.0;
}

TEST (InputSag, TimeConstantsAndLevels)
{
    struct Row { const char* what; float production, expected; };
    const Row rows[] {
        { "sag attack (s)",                   InputSag::attackSeconds,           0.01f },
        { "sag release (s)",                  InputSag::releaseSeconds,          0.05f },
        { "sag follows the gate above",       InputSag::followAbove,             0.01f },
        { "sag drop per unit of envelope",    InputSag::depth,                   0.5f },
        { "sag largest drop",                 InputSag::maximumDrop,             0.3f },
    };

    for (const auto& r : rows)
        EXPECT_EQ (r.production, r.expected) << r.what;
}

TEST (InputSag, FollowsTheGateEnvelopeAndDropsAtMost30Percent)
{
    // One-sample blocks of 1.0: each block's output is the sag's gain after one step.
    InputSag sag;
    sag.prepare (specOf (rate, 1, 1));

    struct Step { float gateEnvelope; int blocks; double expectedGain; };
    const Step steps[] {
        { 0.01f,  1000, 1.0 },        // followed only above 0.01
        { 0.5f,    480, 0.8419699 },  // 10 ms attack: 1 - 0.5 * 0.5 * (1 - 1/e)
        { 0.0f,   2400, 0.9418640 },  // 50 ms release: that envelope times 1/e
        { 1.0f,  20000, 0.7 },        // 0.5 * 1.0 is more than the 30 % limit
        { 0.2f,  20000, 0.9 },
    };

    juce::AudioBuffer<float> one (1, 1);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << "gate envelope " << s.gateEnvelope);
        for (int b = 0; b < s.blocks; ++b)
        {
            one.setSample (0, 0, 1.0f);
            sag.process (juce::dsp::AudioBlock<float> (one), &s.gateEnvelope);
        }
        EXPECT_NEAR (one.getSample (0, 0), s.expectedGain, 1.0e-4);
        EXPECT_EQ (one.getSample (0, 0), sag.getGain());
    }

    // Without a sag the block is left exactly as it was.
    InputSag idle;
    idle.prepare (specOf (rate, 512, 2));
    auto input = sine (2, 512, rate, 440.0, 0.9f);
    auto buffer = input;
    const std::vector<float> quietGate (512, 0.01f);
    idle.process (juce::dsp::AudioBlock<float> (buffer), quietGate.data());
    EXPECT_TRUE (identical (buffer, input));
}
