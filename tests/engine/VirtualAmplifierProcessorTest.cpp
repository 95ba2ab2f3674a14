// The processor as hosts and the editor see it: constant answers, buses, the power switch,
// output levels, the cabinet operations and the whole chain on the audio thread.
#include "ProcessorFixture.h"

#include "OfflineImpulseResponse.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace testing_support;

// Drives the complete processor through the interface a host or editor uses, and judges it by the
// audio written back into the buffer, the level readings and the stored choices. A typical test
// builds its own instance, sets a bus layout if the case needs one, prepares, moves parameters,
// then pushes blocks through. The order matters: layouts are set before preparing, and the
// custom-cabinet cases depend on whether a choice came before or after it. Processing overwrites
// its buffer, so tests that compare with the input keep a copy first.
TEST (Processor, ConstantAnswers)
{
    VirtualAmplifierProcessor p;
    EXPECT_EQ (p.getName(), "Ferrovox");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default Rig");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 3.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Processor, BusLayouts)
{
    VirtualAmplifierProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));

    // Only the output set is replaced; the input stays stereo, so the three checks differ in the
    // output layout alone.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
}

namespace
{
// The standalone app reports no latency, so its power switch passes the input as it is.
std::unique_ptr<VirtualAmplifierProcessor> standaloneProcessor()
{
    // JUCE's AudioProcessor constructor picks up this type, so it has to be set before the object
    // is built. It goes back to undefined straight afterwards, otherwise processors built later on
    // this thread would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<VirtualAmplifierProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}
} // namespace

TEST (Processor, PowerOffPassesInputUntouched)
{
    auto owned = standaloneProcessor();
    auto& p = *owned;
    prepare (p, 48000.0, 256);
    ASSERT_EQ (p.getLatencySamples(), 0);
    // One block with the power on leaves a non-zero level reading. Without it, the last check
    // could not tell a reading that was kept from one that was never written.
    auto warmUp = sine (2, 256, 48000.0, 440.0, 0.5f);
    processInBlocks (p, warmUp, 256);
    const float levelBefore = p.outputLevelLeft.load();
    ASSERT_GT (levelBefore, 0.0f);

    setParam (p, ParamIDs::power, 0.0f);
    auto input = sine (2, 256, 48000.0, 330.0, 0.7f);
    // processBlock works in place, so the untouched copy in `input` is what the result is compared
    // with, sample for sample and without tolerance.
    auto buffer = input;
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    // The bypassed block leaves the reading where the warm-up put it. The second sine has another
    // frequency and amplitude (0.7 instead of 0.5), so that a fresh measurement would be likely to
    // show.
    EXPECT_EQ (p.outputLevelLeft.load(), levelBefore);
}

TEST (Processor, PowerOffWithAMonoInputPassesItOnBothSides)
{
    auto owned = standaloneProcessor();
    auto& p = *owned;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    prepare (p, 48000.0, 64);
    setParam (p, ParamIDs::power, 0.0f);

    auto buffer = sine (2, 64, 48000.0, 440.0, 0.5f);
    // The copy is taken before channel 1 is cleared, but only its channel 0 serves as the
    // reference. With a mono input that is the only channel carrying input, and both outputs must
    // equal it. Without the clear, channel 1 could already hold the expected sine and the test
    // would pass with nothing copied.
    const auto input = buffer;
    buffer.clear (1, 0, 64); // whatever the host left in the output channel
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (0, i)) << "channel " << ch;
}

TEST (Processor, OutputLevelsPerOutputLayout)
{
    // With a mono output there is only one channel to measure, so the right reading has to repeat
    // the left. With stereo each side has its own.
    struct Case { juce::AudioChannelSet out; bool rightEqualsLeft; };
    const Case cases[] { { juce::AudioChannelSet::stereo(), false }, { juce::AudioChannelSet::mono(), true } };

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
        auto buffer = sine (2, 48000, 48000.0, 220.0, 0.5f);
        // Scales the right input peak from 0.5 to 0.0005, far enough from the left for the stereo
        // case to expect unequal readings.
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.001f);
        processInBlocks (p, buffer, 256);

        const float left = p.outputLevelLeft.load(), right = p.outputLevelRight.load();
        EXPECT_GT (left, 0.0f);
        // The buffer now holds the output, so the left reading must match the absolute peak of
        // channel 0 over the final 256 samples, not that of the input.
        EXPECT_FLOAT_EQ (left, buffer.getMagnitude (0, buffer.getNumSamples() - 256, 256));
        if (c.rightEqualsLeft)
            EXPECT_EQ (right, left);
        else
            EXPECT_NE (right, left);
    }
}

TEST (Processor, NewProcessorStartsWithTheGateClosed)
{
    // The gate's gain starts at 0 and opens over 5 ms: the first millisecond comes out far
    // quieter than the same note a second later.
    VirtualAmplifierProcessor p;
    // A block of 48 samples is 1 ms at 48 kHz, and also one full cycle of the 1 kHz note. The
    // first window therefore contains a whole cycle, and its peak reflects the gain rather than
    // the phase at which the window happens to end.
    prepare (p, 48000.0, 48);
    setParam (p, ParamIDs::master, 0.0f);
    auto note = sine (2, 48000, 48000.0, 1000.0, 0.5f);
    processInBlocks (p, note, 48);
    EXPECT_LT (note.getMagnitude (0, 0, 48), 0.3f * note.getMagnitude (0, 47000, 1000));
}

TEST (Processor, CabinetIndexIsClampedAndResetEndsOnTheFirstCabinet)
{
    VirtualAmplifierProcessor p;
    // Valid indices run from 0 to 10 inclusive: -3 is raised to 0 and 25 lowered to 10, while 10
    // itself, the "Custom IR" entry, passes unchanged.
    const std::pair<int, int> cases[] { { -3, 0 }, { 25, 10 }, { 4, 4 }, { 10, 10 } };
    for (auto [requested, expected] : cases)
    {
        p.setCabinetIndex (requested);
        EXPECT_EQ (p.getCabinetIndex(), expected) << requested;
    }

    // Drive and cabinet are both moved off their defaults first, so the checks show that the reset
    // covers the parameter (2 back to 10) as well as the cabinet (7 back to 0).
    setParam (p, ParamIDs::drive, 2.0f);
    p.setCabinetIndex (7);
    p.resetAllParameters();
    EXPECT_EQ (p.getCabinetIndex(), 0);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 10.0f);
}

// "Custom IR" with no response loaded plays a built-in voicing: the last row when it was
// already chosen at preparation (a restored state, a host session), else the one it followed.
TEST (Processor, CustomIrWithoutAResponsePlaysABuiltInVoicing)
{
    // Each render starts from a fresh processor, so no filter or gate state carries over between
    // the compared runs. `setUp` has to prepare the processor, because render goes straight on to
    // processing.
    auto render = [] (std::function<void (VirtualAmplifierProcessor&)> setUp)
    {
        VirtualAmplifierProcessor p;
        setUp (p);
        auto buffer = sine (2, 8192, 48000.0, 220.0, 0.3f);
        processInBlocks (p, buffer, 256);
        return buffer;
    };
    // Chosen (or left as it is at -1), prepared, a silent first block, then maybe another choice.
    auto preparedAt = [] (int cabinet, int laterChoice = -1)
    {
        // Captures by value, since the returned lambda runs after preparedAt has returned and its
        // arguments are gone.
        return [=] (VirtualAmplifierProcessor& p)
        {
            if (cabinet >= 0)
                p.setCabinetIndex (cabinet);
            prepare (p, 48000.0, 256);
            // Amplitude 0 makes this a silent block. It runs the processor once with the first
            // cabinet, so a later choice arrives as a change during playback and not as part of
            // preparation.
            auto silence = sine (2, 256, 48000.0, 220.0, 0.0f);
            processInBlocks (p, silence, 256);
            if (laterChoice >= 0)
                p.setCabinetIndex (laterChoice);
        };
    };
    auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    };

    const auto row9 = render (preparedAt (9)), row3 = render (preparedAt (3));
    // Guards the comparisons below: if rows 9 and 3 sounded the same, matching one of them would
    // say nothing about which voicing plays.
    ASSERT_FALSE (same (row9, row3));

    EXPECT_TRUE (same (render (preparedAt (10)), row9));
    EXPECT_TRUE (same (render (preparedAt (3, 10)), row3));

    juce::MemoryBlock customState;
    {
        VirtualAmplifierProcessor saved;
        saved.setCabinetIndex (10);
        saved.getStateInformation (customState);
    }
    // Restored from a state, as the app and hosts do before preparing.
    EXPECT_TRUE (same (render ([&] (VirtualAmplifierProcessor& p)
                               {
                                   // The state brings back index 10, and -1 then leaves that
                                   // choice alone while preparing. The result must equal row 9,
                                   // just as when 10 is chosen directly before preparation.
                                   p.setStateInformation (customState.getData(), (int) customState.getSize());
                                   preparedAt (-1) (p);
                               }), row9));
}

TEST (Processor, LoadingAnImpulseResponseFile)
{
    const auto dir = juce::File::createTempFile ("brontal-ir");
    ASSERT_TRUE (dir.createDirectory());
    const auto good = dir.getChildFile ("good.wav");
    {
        juce::AudioBuffer<float> ir (1, 480);
        // A decaying cosine of 480 samples, 10 ms at 48 kHz. The envelope falls to about 0.00007
        // at the last sample, so the response has no abrupt end.
        for (int i = 0; i < 480; ++i)
            ir.setSample (0, i, std::exp (-0.02f * (float) i) * std::cos (0.3f * (float) i));
        juce::WavAudioFormat wav;
        // The writer takes over the released stream and completes the file when it is destroyed,
        // so this scope must close before the file is loaded.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (good.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (ir, 0, 480);
    }

    // A folder is refused like a file without audio: nothing changes, and the result says why.
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 256);
    // Cabinet 3 is neither the default nor the custom entry, so a refused load that changed the
    // selection either way would be noticed.
    p.setCabinetIndex (3);
    const auto refused = p.loadCustomImpulseResponse (dir);
    EXPECT_TRUE (refused.failed());
    EXPECT_FALSE (refused.getErrorMessage().isEmpty());
    EXPECT_FALSE (p.isCustomIrLoaded());
    EXPECT_EQ (p.getCabinetIndex(), 3);

    // A response selects "Custom IR" and the convolver takes it from the audio thread.
    EXPECT_TRUE (p.loadCustomImpulseResponse (good).wasOk());
    EXPECT_TRUE (p.isCustomIrLoaded());
    EXPECT_EQ (p.getCabinetIndex(), ParameterTable::customIrCabinetIndex);
    // A successful load does not mean the response is playing yet: blocks have to be processed
    // until the convolver reports a length above 1. Only then is the size below worth checking.
    EXPECT_TRUE (playUntilImpulseResponseTaken (p, 256, 48000.0, [] (int length) { return length > 1; }, 20.0));
    EXPECT_GT (p.getCustomIrSize(), 100);
    dir.deleteRecursively();
}

TEST (Processor, DefaultChainSoundsAndStaysBounded)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 128);
    auto buffer = sine (2, 48000, 48000.0, 110.0, 0.8f);
    processInBlocks (p, buffer, 128);
    ASSERT_TRUE (allFinite (buffer));
    // Measures the second half only, which leaves out the gate opening and other start-up effects.
    // The peak limit below covers the whole buffer, start included.
    EXPECT_GT (buffer.getRMSLevel (0, 24000, 24000), 0.001f);
    EXPECT_LT (peak (buffer), 1.0f);
}

TEST (Processor, KnobMovesAllocateNothingOnTheAudioThread)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 128);
    // Switches the pedals on, so that their code runs inside the measured calls too.
    for (auto* id : { ParamIDs::pedCompOn, ParamIDs::pedBoostOn, ParamIDs::pedDistOn, ParamIDs::pedChorusOn,
                      ParamIDs::pedDelayOn, ParamIDs::pedReverbOn })
        setParam (p, id, 1.0f);
    setParam (p, ParamIDs::reverbMix, 5.0f);

    // The fixed seed repeats the same knob moves on every run, so a failure can be reproduced.
    juce::Random random (42);
    juce::MidiBuffer midi;
    auto buffer = sine (2, 128, 48000.0, 196.0, 0.3f);
    ThreadActivity activity;

    for (int block = 0; block < 400; ++block)
    {
        // Each floating parameter has a one in four chance per block of jumping to a random point
        // between its minimum and maximum.
        for (const auto& spec : ParameterTable::specs())
            if (spec.kind == ParameterKind::floating && random.nextInt (4) == 0)
                setParam (p, spec.id, spec.minimum + random.nextFloat() * (spec.maximum - spec.minimum));
        // Happens at blocks 0, 50 and so on up to 350, eight times in all. nextInt (11) gives 0 to
        // 10, so "Custom IR" can come up as well.
        if (block % 50 == 0)
            setParam (p, ParamIDs::cabinet, (float) random.nextInt (11));

        // Only processBlock is watched; the setParam calls stay outside, so whatever they allocate
        // is not counted. The buffer is not refilled, so each block takes the previous output as
        // its input.
        const auto seen = watchThread ([&] { p.processBlock (buffer, midi); });
        activity.allocations += seen.allocations;
        activity.lockWaits += seen.lockWaits;
    }

    EXPECT_EQ (activity.allocations, 0);
    if (canCountLockWaits())
    {
        EXPECT_EQ (activity.lockWaits, 0);
    }
    EXPECT_TRUE (allFinite (buffer));
}

TEST (Reverb, ResetReverbSwitchesThePedalOffAndRestoresDefaults)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 512);
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    // Moves the knobs to 7 beforehand, so that the zeros expected below can only come from the
    // reset.
    for (auto* id : { ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping })
        setParam (p, id, 7.0f);

    p.resetReverb();
    for (auto* id : { ParamIDs::pedReverbOn, ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping })
        EXPECT_EQ (getParam (p, id), 0.0f) << id;
}
