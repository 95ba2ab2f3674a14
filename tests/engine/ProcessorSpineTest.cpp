/*
 * Exercises the amplifier processor from the outside, the way a host does: through its getters,
 * parameters, bus layouts and processBlock. Each test builds its own processor, so no state passes
 * from one test to the next. Tests that play audio call prepare first, since gate timing and block
 * size depend on it, and any bus layout is set before that. Sine buffers are then processed in
 * place, and the tests read back the samples, the atomic output levels or the gate's gain and
 * envelope. The parameter test walks the processor's list and ParameterTable side by side.
 */
#include "ProcessorFixture.h"

using namespace testing_support;

TEST (ProcessorSpine, ConstantAnswers)
{
    VirtualAmplifierProcessor p;
    EXPECT_EQ (p.getName(), "Ferrovox");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 3.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorSpine, ParameterListFollowsTheTable)
{
    VirtualAmplifierProcessor p;
    const auto& params = p.getParameters();
    // Fatal, because the loop below uses the parameter's position as an index into the table; with
    // another count it could read past the end of specs or leave rows unchecked.
    ASSERT_EQ (params.size(), 44);

    const auto& specs = ParameterTable::specs();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        const auto& spec = specs[(size_t) i];
        SCOPED_TRACE (spec.id);
        EXPECT_EQ (ranged->getParameterID(), spec.id);
        EXPECT_EQ (ranged->getName (100), spec.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, spec.minimum);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, spec.maximum);
        // The parameter stores its default normalised to 0..1, so it is converted back before the
        // comparison. That round trip in float is why a tolerance is used here.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), spec.defaultValue, 1.0e-4);
        EXPECT_NEAR (getParam (p, spec.id), spec.defaultValue, 1.0e-4);

        // The dynamic type tells the kinds apart. Both flags are compared for each row, so a
        // floating row also has to be neither a bool nor a choice.
        const bool isBool = dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr;
        const bool isChoice = dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr;
        EXPECT_EQ (isBool, spec.kind == ParameterKind::boolean);
        EXPECT_EQ (isChoice, spec.kind == ParameterKind::choice);
        if (spec.kind == ParameterKind::floating)
        {
            EXPECT_FLOAT_EQ (ranged->getNormalisableRange().interval, 0.01f);
        }
    }

    // The ten equaliser bands are the last ten of the 44 entries: band n sits at index 33 + n, so
    // EQ 1 is at 34 and EQ 10 at 43.
    EXPECT_EQ (params[34]->getName (100), "EQ 1");
    EXPECT_EQ (params[43]->getName (100), "EQ 10");

    const auto names = VirtualAmplifierProcessor::getCabinetNames();
    ASSERT_EQ (names.size(), 11);
    EXPECT_EQ (names[0], "Classic British 4x12");
    EXPECT_EQ (names[10], "Custom IR");
    auto* cabinet = dynamic_cast<juce::AudioParameterChoice*> (p.parameterState.getParameter (ParamIDs::cabinet));
    ASSERT_NE (cabinet, nullptr);
    EXPECT_EQ (cabinet->choices, names);
}

TEST (ProcessorSpine, FloatValuesSnapToTheirGrid)
{
    VirtualAmplifierProcessor p;
    // With a step of 0.01, 3.14159 lands on 3.14. The unsnapped value would miss by 0.00159, far
    // more than the tolerance.
    setParam (p, ParamIDs::bass, 3.14159f);
    EXPECT_NEAR (getParam (p, ParamIDs::bass), 3.14f, 1.0e-5);
}

TEST (ProcessorSpine, BusLayouts)
{
    VirtualAmplifierProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
}

TEST (ProcessorSpine, PowerOffPassesInputUntouched)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 256);
    // Gives the level meter a value above zero; without it the last check could not tell a level
    // that was kept from one that was cleared.
    auto warmUp = sine (2, 256, 48000.0, 440.0, 0.5f);
    processInBlocks (p, warmUp, 256);
    const float levelBefore = p.outputLevelLeft.load();
    ASSERT_GT (levelBefore, 0.0f);

    setParam (p, ParamIDs::power, 0.0f);
    auto input = sine (2, 256, 48000.0, 330.0, 0.7f);
    auto buffer = input;
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    EXPECT_EQ (p.outputLevelLeft.load(), levelBefore);
}

TEST (ProcessorSpine, PowerOffStillSilencesSurplusOutputs)
{
    VirtualAmplifierProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    prepare (p, 48000.0, 64);
    setParam (p, ParamIDs::power, 0.0f);

    // Both channels start with the sine, so silence in channel 1 afterwards can come only from
    // processBlock. Channel 0 reaches its 0.5 peak near sample 27, a quarter period at 440 Hz.
    auto buffer = sine (2, 64, 48000.0, 440.0, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.4f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

// The gate's threshold: -100 keeps it open for anything that is not digital silence;
// 0 puts it at -48 dBFS.
TEST (ProcessorSpine, GateThresholds)
{
    struct Case { float gate; float amplitude; bool expectOpen; };
    const Case cases[] {
        { -100.0f, 1.0e-6f, true },
        { 0.0f,    0.0063f, true },   // -44 dBFS
        { 0.0f,    0.0025f, false },  // -52 dBFS
        { -50.0f,  0.0f,    false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gate) + " dB gate, amplitude " + juce::String (c.amplitude));
        VirtualAmplifierProcessor p;
        prepare (p, 48000.0, 512);
        setParam (p, ParamIDs::gate, c.gate);
        // Half a second, long enough for the gain to settle. A new gate starts closed, so the rows
        // that expect it closed show that it did not open.
        auto buffer = sine (2, 24000, 48000.0, 1000.0, c.amplitude);
        processInBlocks (p, buffer, 512);
        if (c.expectOpen)
            EXPECT_GT (p.getGateGain(), 0.99f);
        else
            EXPECT_LT (p.getGateGain(), 0.01f);
    }
}

TEST (ProcessorSpine, GateAtMinus100ClosesOnlyOnDigitalSilence)
{
    VirtualAmplifierProcessor p;
    prepare (p, 22050.0, 512);
    setParam (p, ParamIDs::gate, -100.0f);
    auto signal = sine (2, 11025, 22050.0, 1000.0, 1.0e-6f);
    processInBlocks (p, signal, 512);
    // The gate must be open first, or the closed gate at the end could simply be the one the
    // processor started with.
    ASSERT_GT (p.getGateGain(), 0.99f);

    // The envelope decays towards zero; with denormals flushed it reaches exactly 0.
    juce::AudioBuffer<float> silence (2, 22050 * 14);
    silence.clear();
    processInBlocks (p, silence, 512);
    // Exactly zero matters: at -100 a tiny remainder in the envelope would still hold the gate
    // open.
    EXPECT_EQ (p.getGateEnvelope(), 0.0f);
    EXPECT_LT (p.getGateGain(), 0.01f);
}

TEST (ProcessorSpine, NewProcessorStartsWithTheGateClosedAndOpensIn5ms)
{
    VirtualAmplifierProcessor p;
    // 48 samples at 48 kHz make each block one millisecond long, so a single processBlock call
    // shows the gate one fifth of the way into its 5 ms.
    prepare (p, 48000.0, 48);
    EXPECT_EQ (p.getGateGain(), 0.0f);

    auto loud = sine (2, 48, 48000.0, 1000.0, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (loud, midi);
    // One millisecond in: well on the way, but nowhere near open yet.
    EXPECT_GT (p.getGateGain(), 0.01f);
    EXPECT_LT (p.getGateGain(), 0.3f);

    auto more = sine (2, 48 * 30, 48000.0, 1000.0, 0.5f);
    processInBlocks (p, more, 48);
    EXPECT_GT (p.getGateGain(), 0.99f);
}

TEST (ProcessorSpine, OutputLevelsPerOutputLayout)
{
    struct Case { juce::AudioChannelSet out; int bufferChannels; bool rightEqualsLeft; };
    const Case cases[] {
        { juce::AudioChannelSet::stereo(), 2, false },
        { juce::AudioChannelSet::mono(), 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out.getDescription());
        VirtualAmplifierProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (c.out);
        ASSERT_TRUE (p.setBusesLayout (layout));
        prepare (p, 48000.0, 256);
        setParam (p, ParamIDs::master, 0.0f);

        // Loud left, quiet right: the two peaks differ when both are measured.
        auto buffer = sine (c.bufferChannels, 48000, 48000.0, 220.0, 0.5f);
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.001f);
        processInBlocks (p, buffer, 256);

        const float left = p.outputLevelLeft.load(), right = p.outputLevelRight.load();
        EXPECT_GT (left, 0.0f);
        EXPECT_FLOAT_EQ (left, buffer.getMagnitude (0, buffer.getNumSamples() - 256, 256));
        // With a mono output the buffer keeps two channels for the stereo input, but the right
        // level has to repeat the left one instead of measuring the quiet second channel.
        if (c.rightEqualsLeft)
            EXPECT_EQ (right, left);
        else
            EXPECT_NE (right, left);
    }
}
