/*
 * Checks the amplifier's gains, limiter, tone stack and whole block processing against fixed
 * numbers and bounds. No processor is shared between tests: each sets its parameters on a fresh
 * one, then reads a derived value or runs a buffer through one stage or the full chain. Stages
 * work in place, so a comparison with the input needs it measured or copied beforehand. For the
 * preamp gain and the tone stack, updateParameters comes between setting and measuring; limiter
 * threshold and drive compensation are read straight after setParam.
 */
#include "ProcessorFixture.h"

using namespace testing_support;

namespace
{
float toDb (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); }

// Steady-state gain of `stage` for a sine at `frequency`, measured on channel 0.
template <typename Stage>
double measuredGain (Stage&& stage, double sampleRate, double frequency, int channels = 2)
{
    // The first 0.4 s lets filters settle and only the last 0.1 s counts: at 48 kHz, 19200 samples
    // and then 4800, in which 30 Hz makes 3 cycles and 900 Hz makes 90. A part cycle would skew
    // the RMS.
    const int length = (int) sampleRate / 2;
    const int window = (int) sampleRate / 10; // whole cycles for the frequencies used
    auto buffer = sine (channels, length, sampleRate, frequency, 1.0e-3f);
    const double inputRms = buffer.getRMSLevel (0, length - window, window);
    stage (buffer);
    return buffer.getRMSLevel (0, length - window, window) / inputRms;
}
} // namespace

TEST (AmplifierStage, PreampGain)
{
    // Clean takes 35 dB off: 55.5813 becomes 20.5813. With drive at 0, 24 dB of input gives 18,
    // three quarters of it.
    struct Case { float drive, input; bool clean; float expectedDb; };
    const Case cases[] {
        { 10.0f, 0.0f,  false, 55.5813f },
        { 10.0f, 0.0f,  true,  20.5813f },
        { 0.0f,  24.0f, false, 18.0f },
        { 0.0f,  0.0f,  true,  -35.0f },
    };

    for (const auto& c : cases)
    {
        VirtualAmplifierProcessor p;
        prepare (p, 48000.0, 256);
        setParam (p, ParamIDs::drive, c.drive);
        setParam (p, ParamIDs::input, c.input);
        setParam (p, ParamIDs::clean, c.clean ? 1.0f : 0.0f);
        p.updateParameters();
        EXPECT_NEAR (toDb (p.getPreampGainLinear()), c.expectedDb, 1.0e-3) << c.drive << " " << c.input << " " << c.clean;
    }
}

TEST (AmplifierStage, LimiterThresholdStaysBetweenMinus12AndMinus1_5)
{
    // The rows fit -2.5 dB, less 0.5 per unit of drive, less 0.15 per dB of positive input, plus 2
    // for clean: drive 10 with input 24 gives -2.5 - 5 - 3.6 = -11.1.
    struct Case { float drive, input; bool clean; float expectedDb; };
    const Case cases[] {
        { 10.0f, 0.0f,   false, -7.5f },
        { 0.0f,  0.0f,   true,  -1.5f },  // -0.5 before clamping
        { 10.0f, 24.0f,  false, -11.1f },
        { 0.0f,  -24.0f, false, -2.5f },  // negative input does not raise it
    };

    for (const auto& c : cases)
    {
        VirtualAmplifierProcessor p;
        setParam (p, ParamIDs::drive, c.drive);
        setParam (p, ParamIDs::input, c.input);
        setParam (p, ParamIDs::clean, c.clean ? 1.0f : 0.0f);
        EXPECT_NEAR (p.getLimiterThresholdDb(), c.expectedDb, 1.0e-4);
    }
}

TEST (AmplifierStage, LimiterSoftCeiling)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 256);
    setParam (p, ParamIDs::drive, 7.04f); // threshold -6.02 dB: a ceiling of 0.5
    const float ceiling = std::pow (10.0f, p.getLimiterThresholdDb() / 20.0f);
    ASSERT_NEAR (ceiling, 0.5f, 1.0e-4);

    // A single sample per channel: the limiter has to act on the very first one, and alike for
    // both signs.
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, 2.0f);
    buffer.setSample (1, 0, -2.0f);
    p.inputLimiter (buffer);
    // Here 0.85 * 1.5 / 0.5 = 2.55, whose tanh is about 0.988, so the result is 0.5 + 0.075 *
    // 0.988 = 0.5741. As tanh stays within 1, the formula cannot pass 1.15 times the ceiling, the
    // bound used for the loud sine.
    const float expected = ceiling + 0.15f * ceiling * std::tanh (0.85f * (2.0f - ceiling) / ceiling);
    EXPECT_NEAR (buffer.getSample (0, 0), expected, 1.0e-6);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5741f, 1.0e-3);
    EXPECT_NEAR (buffer.getSample (1, 0), -expected, 1.0e-6);

    // Held loud, the output never exceeds the ceiling by more than 15 %.
    auto loud = sine (2, 48000, 48000.0, 200.0, 4.0f);
    p.inputLimiter (loud);
    EXPECT_LE (peak (loud), 1.15f * ceiling + 1.0e-6f);
}

TEST (AmplifierStage, ToneStackAtFiveIsFlatButForTheMidDip)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 512);
    for (auto* id : { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::presence })
        setParam (p, id, 5.0f);
    p.updateParameters();

    // Holds p by reference, so the last measurement runs through the same processor with the
    // raised knobs.
    auto toneStack = [&p] (juce::AudioBuffer<float>& b) { p.processToneStack (b); };
    EXPECT_NEAR (measuredGain (toneStack, 48000.0, 900.0), 0.9, 0.003);
    EXPECT_NEAR (measuredGain (toneStack, 48000.0, 30.0), 1.0, 0.01);
    EXPECT_NEAR (measuredGain (toneStack, 48000.0, 20000.0), 1.0, 0.01);

    // Default knobs: treble and presence shelves lift the top by their +8 and +10 dB.
    for (auto* id : { ParamIDs::mid, ParamIDs::treble, ParamIDs::presence })
        setParam (p, id, 7.5f);
    p.updateParameters();
    EXPECT_NEAR (20.0 * std::log10 (measuredGain (toneStack, 48000.0, 20000.0)), 18.0, 0.6);
}

TEST (AmplifierStage, ToneStackFiltersOnlyChannelsZeroAndOne)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 512);
    p.updateParameters();
    auto buffer = sine (3, 512, 48000.0, 8000.0, 0.1f);
    const auto original = buffer;
    p.processToneStack (buffer);
    EXPECT_GT (std::abs (buffer.getSample (0, 100) - original.getSample (0, 100)), 1.0e-4f);
    EXPECT_GT (std::abs (buffer.getSample (1, 100) - original.getSample (1, 100)), 1.0e-4f);
    // Exact equality: the third channel must come through untouched, not merely close.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));
}

TEST (AmplifierStage, DriveCompensation)
{
    // Clean multiplies the gain by about nine at both ends of the drive: 0.7943 * 9 = 7.149.
    struct Case { float drive; bool clean; float expected; };
    const Case cases[] {
        { 10.0f, false, 0.1627f },
        { 10.0f, true,  1.4647f },
        { 0.0f,  false, 0.7943f },
        { 0.0f,  true,  7.149f },
    };

    for (const auto& c : cases)
    {
        VirtualAmplifierProcessor p;
        setParam (p, ParamIDs::drive, c.drive);
        setParam (p, ParamIDs::clean, c.clean ? 1.0f : 0.0f);
        EXPECT_NEAR (p.getDriveCompensationGain(), c.expected, 1.0e-3) << c.drive << " " << c.clean;
    }
}

TEST (AmplifierStage, DefaultChainSoundsAndStaysBounded)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 128);
    auto buffer = sine (2, 48000, 48000.0, 110.0, 0.8f);
    processInBlocks (p, buffer, 128);
    // Asserted first, since a NaN or infinity would make the level and peak below meaningless.
    ASSERT_TRUE (allFinite (buffer));
    const float level = buffer.getRMSLevel (0, 24000, 24000);
    EXPECT_GT (level, 0.001f);
    EXPECT_LT (peak (buffer), 1.0f);
}

TEST (AmplifierStage, KnobMovesAllocateNothingOnTheAudioThread)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 128);
    for (auto* id : { ParamIDs::pedCompOn, ParamIDs::pedBoostOn, ParamIDs::pedDistOn, ParamIDs::pedChorusOn,
                      ParamIDs::pedDelayOn })
        setParam (p, id, 1.0f);
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    setParam (p, ParamIDs::reverbMix, 5.0f);

    juce::Random random (42);
    juce::MidiBuffer midi;
    auto buffer = sine (2, 128, 48000.0, 196.0, 0.3f);
    long allocations = 0;

    for (int block = 0; block < 400; ++block)
    {
        // Before each block, about a quarter of the floating parameters jump to a random point in
        // their own range; the fixed seed repeats the same moves on every run.
        for (const auto& spec : ParameterTable::specs())
            if (spec.kind == ParameterKind::floating && random.nextInt (4) == 0)
                setParam (p, spec.id, spec.minimum + random.nextFloat() * (spec.maximum - spec.minimum));
        if (block % 50 == 0)
            setParam (p, ParamIDs::cabinet, (float) random.nextInt (11));

        // Only processBlock is counted; anything setParam allocates stays outside. The buffer is
        // not refilled, so each block's output is the next one's input.
        allocations += countAllocations ([&] { p.processBlock (buffer, midi); });
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (allFinite (buffer));
}
