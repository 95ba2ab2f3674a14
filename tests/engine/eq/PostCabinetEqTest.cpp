// The post-cabinet equaliser built alone.
#include "StageTestSupport.h"

using namespace stage_testing;

namespace
{
PostCabinetEq::Params withBand (size_t band, float gainDb)
{
    PostCabinetEq::Params p;
    p.gainsDb[band] = gainDb;
    return p;
}

auto processWith (PostCabinetEq& eq)
{
    return [&eq] (juce::AudioBuffer<float>& b) { processInBlocks (eq, b, 512); };
}
} // namespace

TEST (Eq, BandCentresAndQuality)
{
    const float expectedCentres[] { 31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
    ASSERT_EQ (PostCabinetEq::numBands, (int) std::size (expectedCentres));
    for (size_t band = 0; band < std::size (expectedCentres); ++band)
        EXPECT_EQ (PostCabinetEq::centreFrequencies[band], expectedCentres[band]) << "band " << band;
    EXPECT_EQ (PostCabinetEq::bandQ, 2.0);
}

TEST (Eq, FlatIsBitExactAndSmallMovesFollowTheTwoDeadBands)
{
    PostCabinetEq eq;
    eq.prepare (specOf (48000.0, 512, 2), {});

    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // Coefficients follow a band once it has moved more than 0.01 dB; the filters run once a
    // designed gain is more than 0.05 dB from 0.
    struct Step { float bandGain, designedGain; bool processed; };
    const Step steps[] {
        { 0.0f,    0.0f,   false },
        { 0.04f,   0.04f,  false },
        { 0.06f,   0.06f,  true },
        { 0.065f,  0.06f,  true },   // 0.005 dB from the last design: kept
        { 0.0505f, 0.06f,  true },   // 0.0095 dB: still kept
        { -0.06f, -0.06f,  true },
        { 0.0f,    0.0f,   false },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.bandGain);
        eq.setParameters (withBand (3, s.bandGain));
        EXPECT_EQ (eq.getAppliedGainsDb()[3], s.designedGain);
        EXPECT_EQ (eq.isActive(), s.processed);

        auto buffer = input;
        eq.process (juce::dsp::AudioBlock<float> (buffer));
        EXPECT_EQ (identical (buffer, input), ! s.processed);
    }
}

TEST (Eq, TopBandMovesBelowNyquistAtLowRates)
{
    struct Row { double sampleRate, centre; };
    const Row rows[] { { 48000.0, 16000.0 }, { 44100.0, 16000.0 }, { 32000.0, 14400.0 }, { 22050.0, 9922.5 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.sampleRate);
        PostCabinetEq eq;
        eq.prepare (specOf (r.sampleRate, 512, 2), {});
        eq.setParameters (withBand (9, 12.0f));
        EXPECT_NEAR (gainDbAt (r.sampleRate, r.centre, processWith (eq)), 12.0, 0.2);
        // An octave below, the Q-2 band has fallen well off.
        EXPECT_LT (gainDbAt (r.sampleRate, r.centre / 2.0, processWith (eq)), 3.0);
    }
}

TEST (Eq, MonoBlocksUseTheLeftBankOnly)
{
    PostCabinetEq mono, stereo;
    for (auto* eq : { &mono, &stereo })
    {
        eq->prepare (specOf (48000.0, 512, 2), {});
        eq->setParameters (withBand (5, 6.0f));
    }

    auto left = testing_support::sine (1, 512, 48000.0, 1000.0, 0.1f);
    auto both = testing_support::sine (2, 512, 48000.0, 1000.0, 0.1f);
    both.applyGain (1, 0, 512, 3.0f);
    mono.process (juce::dsp::AudioBlock<float> (left));
    stereo.process (juce::dsp::AudioBlock<float> (both));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (left.getSample (0, i), both.getSample (0, i));

    // The right bank's state was left alone by the mono block: a stereo block after it
    // matches a bank that never saw one.
    PostCabinetEq fresh;
    fresh.prepare (specOf (48000.0, 512, 2), {});
    fresh.setParameters (withBand (5, 6.0f));
    auto afterMono = testing_support::sine (2, 512, 48000.0, 700.0, 0.1f), reference = afterMono;
    mono.process (juce::dsp::AudioBlock<float> (afterMono));
    fresh.process (juce::dsp::AudioBlock<float> (reference));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (afterMono.getSample (1, i), reference.getSample (1, i));
}
