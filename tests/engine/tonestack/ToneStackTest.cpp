// The tone stack built alone, set from the knobs through the parameter mapping.
#include "StageTestSupport.h"

using namespace stage_testing;
using P = ParamIndex;

namespace
{
constexpr double rate = 48000.0;

auto processWith (ToneStack& tone)
{
    return [&tone] (juce::AudioBuffer<float>& b) { processInBlocks (tone, b, 512); };
}
} // namespace

TEST (ToneStack, BandQualities)
{
    EXPECT_EQ (ToneStack::bassQ, 0.707f);
    EXPECT_EQ (ToneStack::midQ, 0.5f);
    EXPECT_EQ (ToneStack::trebleQ, 0.6f);
    EXPECT_EQ (ToneStack::presenceQ, 0.6f);
}

TEST (ToneStack, KnobsAtFiveAreFlatButForTheMidDip)
{
    ToneStack tone;
    tone.prepare (specOf (rate, 512, 2));
    tone.setParameters (ParameterMapping::map (knobs ({ { P::bass, 5.0f }, { P::mid, 5.0f }, { P::treble, 5.0f },
                                                         { P::presence, 5.0f } })).toneStack);

    // The mid band sits at 0.9 (-0.915 dB) at its 900 Hz centre; everything else is flat.
    EXPECT_NEAR (gainDbAt (rate, 900.0, processWith (tone)), -0.915, 0.03);
    EXPECT_NEAR (gainDbAt (rate, 30.0, processWith (tone)), 0.0, 0.1);
    EXPECT_NEAR (gainDbAt (rate, 20000.0, processWith (tone)), 0.0, 0.1);

    // The defaults lift the top by the treble and presence shelves' +8 and +10 dB.
    tone.setParameters (ParameterMapping::map (ParameterValues::defaults()).toneStack);
    EXPECT_NEAR (gainDbAt (rate, 20000.0, processWith (tone)), 18.0, 0.6);
}

TEST (ToneStack, FiltersOnlyTheFirstTwoChannels)
{
    ToneStack tone;
    tone.prepare (specOf (rate, 512, 3));
    tone.setParameters (ParameterMapping::map (ParameterValues::defaults()).toneStack);

    auto buffer = testing_support::sine (3, 512, rate, 8000.0, 0.1f);
    const auto original = buffer;
    tone.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_GT (std::abs (buffer.getSample (0, 100) - original.getSample (0, 100)), 1.0e-4f);
    EXPECT_EQ (buffer.getSample (1, 100), buffer.getSample (0, 100)); // same coefficients, own state
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));
}
