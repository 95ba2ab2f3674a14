/*
 * Feeds short synthetic signals through the processor's pedal board and reverb at 48 kHz and
 * checks gain, timing and state sample by sample. Most pedal tests start from a processor that has
 * already run 100 ms of silence, set parameters, then run silence again, so that the gliding level
 * compensation rests at its new target before anything is measured. The delay and compressor tests
 * also depend on how many samples each pedal has seen, so an extra processing call can shift their
 * expected results. The reverb tests call processReverb directly and therefore run
 * updateParameters themselves.
 */
#include "ProcessorFixture.h"

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;

// Every channel gets a single 1.0 at sample `at`, which must be below length. An echo then shows
// up as one sample whose index is the delay.
juce::AudioBuffer<float> impulse (int channels, int length, int at = 0)
{
    juce::AudioBuffer<float> b (channels, length);
    // A new AudioBuffer has undefined contents, so it must be cleared before the one sample is
    // set.
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, at, 1.0f);
    return b;
}

// A prepared processor whose pedal level compensation has settled at its target.
std::unique_ptr<VirtualAmplifierProcessor> settledProcessor()
{
    auto p = std::make_unique<VirtualAmplifierProcessor>();
    prepare (*p, rate, 4800);
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    p->processPedals (silence);
    return p;
}

// Call this after changing parameters and before measuring. Its 4800 samples also move a running
// delay line forward by 100 ms, so it must not come between an impulse and its expected echo.
void settle (VirtualAmplifierProcessor& p)
{
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    p.processPedals (silence);
}
} // namespace

// The comparison is exact, so the compensation gain must be exactly 1 by now. An unsettled
// processor would still be fading in and would scale the sine.
TEST (Pedals, AllOffLeavesTheBufferUnchanged)
{
    auto p = settledProcessor();
    auto input = sine (2, 4800, rate, 330.0, 0.5f);
    auto buffer = input;
    p->processPedals (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}

// The input is a constant 1, so each output sample is the gain itself. 50 ms at 48 kHz is 2400
// samples: the gain is about 0.5 at sample 1200 and 1 from 2400 on. A settled processor would have
// used up the fade already.
TEST (Pedals, FirstPreparationFadesTheBoardInOver50ms)
{
    VirtualAmplifierProcessor p;
    prepare (p, rate, 4800);
    juce::AudioBuffer<float> ones (1, 4800);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 4800);
    p.processPedals (ones);

    EXPECT_LT (ones.getSample (0, 0), 0.01f);
    EXPECT_NEAR (ones.getSample (0, 1200), 0.5f, 0.01f);
    EXPECT_NEAR (ones.getSample (0, 2400), 1.0f, 1.0e-4f);
    EXPECT_EQ (ones.getSample (0, 4799), 1.0f);
}

// The compensation is read straight from the parameters, with no preparation or audio. Reverb mix
// shows the scaling: 10 gives -1.2 dB and 0.01 gives -0.0012 dB, a thousandth of it.
TEST (Pedals, LevelCompensationTable)
{
    struct Case { const char* name; std::vector<std::pair<const char*, float>> settings; float expectedDb; };
    const std::vector<Case> cases {
        { "none", {}, 0.0f },
        { "comp full", { { ParamIDs::pedCompOn, 1 }, { ParamIDs::pedCompAmount, 10 } }, -2.2f },
        { "boost drive 10", { { ParamIDs::pedBoostOn, 1 }, { ParamIDs::pedBoostDrive, 10 } }, -17.0f },
        { "dist full", { { ParamIDs::pedDistOn, 1 }, { ParamIDs::pedDistDrive, 10 }, { ParamIDs::pedDistLevel, 10 } }, -11.0f },
        { "chorus mix 10", { { ParamIDs::pedChorusOn, 1 }, { ParamIDs::pedChorusMix, 10 } }, -1.5f },
        { "delay full", { { ParamIDs::pedDelayOn, 1 }, { ParamIDs::pedDelayFeedback, 10 }, { ParamIDs::pedDelayMix, 10 } }, -1.8f },
        { "reverb mix 10", { { ParamIDs::pedReverbOn, 1 }, { ParamIDs::reverbMix, 10 } }, -1.2f },
        { "reverb mix 0.01", { { ParamIDs::pedReverbOn, 1 }, { ParamIDs::reverbMix, 0.01f } }, -0.0012f },
        { "everything full, dist level 0",
          { { ParamIDs::pedCompOn, 1 }, { ParamIDs::pedCompAmount, 10 },
            { ParamIDs::pedBoostOn, 1 }, { ParamIDs::pedBoostDrive, 10 },
            { ParamIDs::pedDistOn, 1 }, { ParamIDs::pedDistDrive, 10 }, { ParamIDs::pedDistLevel, 0 },
            { ParamIDs::pedChorusOn, 1 }, { ParamIDs::pedChorusMix, 10 },
            { ParamIDs::pedDelayOn, 1 }, { ParamIDs::pedDelayFeedback, 10 }, { ParamIDs::pedDelayMix, 10 },
            { ParamIDs::pedReverbOn, 1 }, { ParamIDs::reverbMix, 10 } }, -36.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps the settings of one row from leaking into the
        // next.
        VirtualAmplifierProcessor p;
        for (const auto& [id, value] : c.settings)
            setParam (p, id, value);
        EXPECT_NEAR (p.getPedalLevelCompensationDb(), c.expectedDb, 1.0e-4) << c.name;
    }
}

TEST (Pedals, ShapersAreAsymmetric)
{
    // On the negative side the input is halved before the tanh: -10/3 gives tanh(-5/3), but -10
    // gives tanh(+5), with the sign flipped.
    EXPECT_NEAR (Waveshapers::boost (-10.0f), 0.85f * std::tanh (5.0f), 1.0e-6);   // folds back positive
    EXPECT_NEAR (Waveshapers::boost (-10.0f / 3.0f), 0.85f * std::tanh (-5.0f / 3.0f), 1.0e-6);
    // Inputs of 100 lie far into saturation, so these two lines pin the ceilings, 1 above and
    // -0.95 below.
    EXPECT_NEAR (Waveshapers::distortion (100.0f), 1.0f, 1.0e-6);
    EXPECT_NEAR (Waveshapers::distortion (-100.0f), -0.95f, 1.0e-6);
    // This curve has the same size on both sides: about -0.8647 at -1 and 0.8647 at 1.
    EXPECT_NEAR (Waveshapers::exponential (-1.0f), std::exp (-2.0f) - 1.0f, 1.0e-6);
    EXPECT_NEAR (Waveshapers::exponential (1.0f), 1.0f - std::exp (-2.0f), 1.0e-6);
    EXPECT_NEAR (Waveshapers::hard (-10.0f), -1.1f, 1.0e-5);
    EXPECT_NEAR (Waveshapers::hard (10.0f), 1.0f, 1.0e-5);
}

// Level 0 scales by 0.35 and level 10 by 1.1, so the ratio of the two measurements should be about
// 0.318. Drive is the same in both runs and cancels out.
TEST (Pedals, DistortionLevelZeroScalesBy0_35)
{
    auto measure = [] (float level)
    {
        auto p = settledProcessor();
        setParam (*p, ParamIDs::pedDistOn, 1.0f);
        setParam (*p, ParamIDs::pedDistLevel, level);
        // Without this the gain would still be gliding during the measurement, and dividing by the
        // final compensation would not undo it. The second half of the sine, 2400 samples, holds
        // exactly ten cycles of 200 Hz.
        settle (*p);
        auto b = sine (1, 4800, rate, 200.0, 0.5f);
        p->processPedals (b);
        // Undo the level compensation to see the pedal alone.
        return b.getRMSLevel (0, 2400, 2400) / juce::Decibels::decibelsToGain (p->getPedalLevelCompensationDb());
    };
    EXPECT_NEAR (measure (0.0f) / measure (10.0f), 0.35f / 1.1f, 0.01f);
}

// Time 0 means 2400 samples (50 ms) and time 10 means 28800 (600 ms).
TEST (Pedals, DelayTimesAndRepeats)
{
    struct Case { float time; int expectedDelay; };
    const Case cases[] { { 0.0f, 2400 }, { 10.0f, 28800 } };

    for (const auto& c : cases)
    {
        auto p = settledProcessor();
        setParam (*p, ParamIDs::pedDelayOn, 1.0f);
        setParam (*p, ParamIDs::pedDelayTime, c.time);
        setParam (*p, ParamIDs::pedDelayMix, 10.0f);
        setParam (*p, ParamIDs::pedDelayFeedback, 10.0f);
        settle (*p);

        // Leaves room for three echoes and a little more: 3 * 28800 + 100 = 86500 samples for the
        // longer delay.
        const int length = c.expectedDelay * 3 + 100;
        auto buffer = impulse (2, length);
        for (int start = 0; start < length; start += 4800)
        {
            // The view shares the buffer's memory, so the output lands in place. The last block is
            // shorter, for example 100 samples out of 86500.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (4800, length - start));
            p->processPedals (view);
        }

        const float first = buffer.getSample (0, c.expectedDelay);
        EXPECT_GT (first, 0.5f) << c.time;
        EXPECT_NEAR (buffer.getSample (0, c.expectedDelay - 1), 0.0f, 1.0e-6f);
        // Dividing by the first echo cancels the mix and the compensation gain, leaving only the
        // feedback factor. Feedback 10 gives 0.75 for each repeat, so the third echo is 0.5625 of
        // the first.
        EXPECT_NEAR (buffer.getSample (0, 2 * c.expectedDelay) / first, 0.75f, 1.0e-4f);
        EXPECT_NEAR (buffer.getSample (0, 3 * c.expectedDelay) / first, 0.75f * 0.75f, 1.0e-4f);
        EXPECT_EQ (buffer.getSample (1, c.expectedDelay), first); // both lines, no ping-pong
    }
}

TEST (Pedals, DelayMixZeroFillsTheLinesAndOffOnReplaysThem)
{
    auto p = settledProcessor();
    setParam (*p, ParamIDs::pedDelayOn, 1.0f);
    setParam (*p, ParamIDs::pedDelayTime, 0.0f);      // 2400 samples
    setParam (*p, ParamIDs::pedDelayFeedback, 0.0f);
    setParam (*p, ParamIDs::pedDelayMix, 0.0f);
    settle (*p);
    p->processPedals (*std::make_unique<juce::AudioBuffer<float>> (2, 0));

    // The impulse enters the line at once, and the 1000 samples of this block use up part of its
    // 2400-sample delay.
    auto buffer = impulse (2, 1000);
    const auto dry = buffer;
    p->processPedals (buffer);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i)); // mix 0: the input alone

    // Off for a while: the line keeps its content and its read position.
    setParam (*p, ParamIDs::pedDelayOn, 0.0f);
    // 10000 samples are more than four delay lengths. With feedback 0, a line that kept running
    // would have played and lost the impulse.
    juce::AudioBuffer<float> silence (2, 10000);
    silence.clear();
    p->processPedals (silence);

    // There is no settling here, because it would run the line past the echo. The impulse has 2400
    // - 1000 = 1400 samples left to wait, and the loose 0.5 threshold allows for a compensation
    // gain that is still moving.
    setParam (*p, ParamIDs::pedDelayOn, 1.0f);
    setParam (*p, ParamIDs::pedDelayMix, 10.0f);
    juce::AudioBuffer<float> after (2, 4800);
    after.clear();
    p->processPedals (after);
    const int echoAt = 2400 - 1000;
    EXPECT_GT (after.getSample (0, echoAt), 0.5f);
    EXPECT_NEAR (after.getSample (0, echoAt - 1), 0.0f, 1.0e-6f);
}

TEST (Pedals, MonoDelayTouchesOnlyChannelZero)
{
    auto p = settledProcessor();
    setParam (*p, ParamIDs::pedDelayOn, 1.0f);
    setParam (*p, ParamIDs::pedDelayTime, 0.0f);
    setParam (*p, ParamIDs::pedDelayMix, 10.0f);
    settle (*p);
    auto mono = impulse (1, 4800);
    p->processPedals (mono);
    EXPECT_TRUE (allFinite (mono));
    // The range starts at sample 1 to leave out the dry impulse at 0, so only the echo can pass
    // the threshold.
    EXPECT_GT (mono.getMagnitude (0, 1, 4799), 0.5f);
}

TEST (Pedals, SwitchedOffPedalsKeepTheirState)
{
    // The compressor's envelope runs only while it is on: off-then-on continues from the old
    // state, so the result equals one uninterrupted run of the same audio. (Amount 0 keeps the
    // level compensation at 0 dB, so only the pedal's own state can make a difference.)
    auto a = settledProcessor(), b = settledProcessor();
    for (auto* p : { a.get(), b.get() })
    {
        setParam (*p, ParamIDs::pedCompOn, 1.0f);
        setParam (*p, ParamIDs::pedCompAmount, 0.0f);
    }

    auto first = sine (2, 480, rate, 440.0, 0.9f), second = sine (2, 480, rate, 523.0, 0.9f);
    auto a1 = first, a2 = second, b1 = first, b2 = second;
    a->processPedals (a1);
    setParam (*a, ParamIDs::pedCompOn, 0.0f);
    // If the envelope ran during this silence it would release, and the second sine would start
    // from a different gain than in the uninterrupted run.
    juce::AudioBuffer<float> gap (2, 480);
    gap.clear();
    a->processPedals (gap);
    setParam (*a, ParamIDs::pedCompOn, 1.0f);
    a->processPedals (a2);

    b->processPedals (b1);
    b->processPedals (b2);
    for (int i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ (a2.getSample (0, i), b2.getSample (0, i));
    // The input peaks at 0.9. Without this check, a compressor that did nothing would also pass
    // the comparison above.
    EXPECT_LT (a2.getMagnitude (0, 0, 480), 0.89f); // the compressor did act
}

TEST (Reverb, SkippedAtMixUpTo0_01AndStereoOrMonoOtherwise)
{
    VirtualAmplifierProcessor p;
    prepare (p, rate, 512);
    // Set after prepare, because the first preparation switches the reverb off and zeroes its
    // settings.
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    setParam (p, ParamIDs::reverbSize, 5.0f);

    setParam (p, ParamIDs::reverbMix, 0.01f);
    p.updateParameters();
    auto input = impulse (2, 512);
    auto buffer = input;
    p.processReverb (juce::dsp::AudioBlock<float> (buffer));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));

    // Full mix, left-only input: width 1 spreads the tail into the right channel too.
    setParam (p, ParamIDs::reverbMix, 10.0f);
    for (int i = 0; i < 20; ++i)
        p.updateParameters(); // the reverb glides to new settings
    juce::AudioBuffer<float> left (2, 48000);
    left.clear();
    left.setSample (0, 0, 1.0f);
    for (int start = 0; start < 48000; start += 512)
    {
        juce::dsp::AudioBlock<float> block (left);
        p.processReverb (block.getSubBlock ((size_t) start, (size_t) juce::jmin (512, 48000 - start)));
    }
    // The right input is silent throughout, so any level here comes from the left impulse by way
    // of the reverb.
    EXPECT_GT (left.getRMSLevel (1, 1000, 20000), 1.0e-4f);
    EXPECT_TRUE (allFinite (left));

    auto mono = impulse (1, 4800);
    p.processReverb (juce::dsp::AudioBlock<float> (mono));
    EXPECT_GT (mono.getRMSLevel (0, 1000, 3800), 1.0e-4f);
}

TEST (Reverb, ResetReverbSwitchesThePedalOffAndRestoresDefaults)
{
    VirtualAmplifierProcessor p;
    // Prepared before the values are set, so that the zeros at the end can only come from
    // resetReverb and not from the first preparation.
    prepare (p, rate, 512);
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    setParam (p, ParamIDs::reverbMix, 7.0f);
    setParam (p, ParamIDs::reverbSize, 7.0f);
    setParam (p, ParamIDs::reverbDamping, 7.0f);
    p.resetReverb();
    for (auto* id : { ParamIDs::pedReverbOn, ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping })
        EXPECT_EQ (getParam (p, id), 0.0f) << id;
}
