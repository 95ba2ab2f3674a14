// The room reverb built alone.
#include "StageTestSupport.h"

using namespace stage_testing;
using P = ParamIndex;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> burstThenSilence (int channels, int length)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    juce::Random random (3);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length / 10; ++i)
            b.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}

RoomReverb::Params active (float mix, float size, float damping)
{
    return ParameterMapping::map (knobs ({ { P::pedReverbOn, 1 }, { P::reverbMix, mix }, { P::reverbSize, size },
                                           { P::reverbDamping, damping } })).reverb;
}
} // namespace

TEST (Reverb, PlaysTheFrameworkReverbWithTheMappedSettings)
{
    // The knobs through the mapping into our reverb, against juce::dsp::Reverb given the
    // expected settings directly: room size, damping, wet 0.5 m, dry 1 - 0.5 m, width 1, no freeze.
    struct Row { float mix, size, damping; juce::Reverb::Parameters settings; };
    const Row rows[] {
        { 10.0f, 10.0f, 0.0f, { 1.0f, 0.0f, 0.5f,  0.5f,  1.0f, 0.0f } },
        {  5.0f,  3.0f, 7.0f, { 0.3f, 0.7f, 0.25f, 0.75f, 1.0f, 0.0f } },
    };

    for (const auto& r : rows)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "mix " << r.mix << ", size " << r.size << ", channels " << channels);
            const auto spec = specOf (rate, 512, channels);

            RoomReverb ours;
            ours.prepare (spec);
            ours.setParameters (active (r.mix, r.size, r.damping));
            juce::dsp::Reverb reference;
            reference.prepare (spec);
            reference.setParameters (r.settings);

            auto expected = burstThenSilence (channels, (int) rate / 2);
            auto actual = expected;
            processInBlocks (ours, actual, 512);
            inBlocks (expected, 512, [&] (juce::dsp::AudioBlock<float> b)
            {
                reference.process (juce::dsp::ProcessContextReplacing<float> (b));
            });

            EXPECT_GT (actual.getRMSLevel (0, (int) rate / 5, (int) rate / 5), 1.0e-4f); // a tail
            EXPECT_LT (errorDb (expected, actual), -100.0);
        }
}

TEST (Reverb, WhileInactiveTheBlockPassesAndTheTailWaits)
{
    RoomReverb reverb;
    reverb.prepare (specOf (rate, 512, 2));
    const auto on = active (10.0f, 8.0f, 2.0f);
    auto off = on;
    off.active = false;

    auto burst = burstThenSilence (2, 512);
    reverb.setParameters (on);
    reverb.process (juce::dsp::AudioBlock<float> (burst));

    // Switched off mid-tail: the tail stops, the input passes as it came.
    reverb.setParameters (off);
    const auto input = testing_support::sine (2, 4096, rate, 440.0, 0.3f);
    auto passed = input;
    processInBlocks (reverb, passed, 512);
    EXPECT_TRUE (identical (passed, input));

    // On again: the old tail comes back out of the buffers it was left in.
    reverb.setParameters (on);
    juce::AudioBuffer<float> quiet (2, 4096);
    quiet.clear();
    processInBlocks (reverb, quiet, 512);
    EXPECT_GT (quiet.getRMSLevel (0, 0, 4096), 1.0e-4f);

    // Neither mono nor stereo: left alone even while active.
    auto three = testing_support::sine (3, 512, rate, 440.0, 0.3f);
    const auto threeIn = three;
    reverb.process (juce::dsp::AudioBlock<float> (three));
    EXPECT_TRUE (identical (three, threeIn));
}
