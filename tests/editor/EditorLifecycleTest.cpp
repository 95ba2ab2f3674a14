// Creating and destroying the editor: what construction changes, and safety while audio runs.
#include "VirtualAmplifierPlugin.h"
#include "EditorTestAccess.h"
#include "ParameterTable.h"
#include "ProcessorFixture.h"

#include <atomic>
#include <thread>

namespace
{
using editor_test::FaceControls;
using testing_support::getParam;
using testing_support::setParam;

// Compares ids by content, not by pointer. An unknown id is recorded as a failure but does not
// stop the test, which carries on with 0.
float defaultOf (const char* id)
{
    for (const auto& spec : ParameterTable::specs())
        if (juce::String (spec.id) == id)
            return spec.defaultValue;
    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

TEST (EditorLifecycle, OpeningTheEditorSwitchesTheReverbPedalOff)
{
    // The values are set before the editor exists, so a difference afterwards comes from its
    // construction. Opening the editor therefore writes to the processor and is not just a view of
    // it.
    VirtualAmplifierProcessor processor;
    setParam (processor, ParamIDs::pedReverbOn, 1.0f);
    setParam (processor, ParamIDs::reverbMix, 6.0f);
    setParam (processor, ParamIDs::reverbSize, 4.0f);
    setParam (processor, ParamIDs::reverbDamping, 3.0f);
    setParam (processor, ParamIDs::bass, 2.0f);

    VirtualAmplifierEditor editor (processor);

    EXPECT_EQ (getParam (processor, ParamIDs::pedReverbOn), 0.0f);
    for (auto* id : { ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping })
        EXPECT_FLOAT_EQ (getParam (processor, id), defaultOf (id)) << id;
    EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::bass), 2.0f); // everything else is kept
}

TEST (EditorLifecycle, OpeningAndClosingWhileAudioRunsIsSafe)
{
    VirtualAmplifierPlugin processor; // the processor as hosts get it, with its editor
    testing_support::prepare (processor, 48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The thread uses the locals by reference, so it has to be joined before they go out of scope.
    std::thread audio ([&]
    {
        const auto input = testing_support::sine (2, 256, 48000.0, 220.0, 0.5f);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            // Processing overwrites the buffer in place, so the input is copied in afresh for each
            // block.
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // Waits until sound has passed through the processor, since the first round already expects a
    // level on the meter.
    while (blocks.load() < 4)
        std::this_thread::yield();

    for (int round = 0; round < 24; ++round)
    {
        // The caller owns the returned editor. An editor that is still active would be handed back
        // instead of a new one, so each round must delete its own.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* amp = dynamic_cast<VirtualAmplifierEditor*> (editor.get());
        ASSERT_NE (amp, nullptr);
        FaceControls controls (*amp);

        controls.tick();
        EXPECT_GT (controls.levelMeter().getLevelLeft(), 0.0f) << "the meter reads the running output";

        if (round % 4 == 0)
            editor_test::render (*editor);

        // Steps through 0 to 10 and starts again at round 11, changing the parameter while blocks
        // are being processed.
        setParam (processor, ParamIDs::drive, (float) (round % 11));
        editor_test::click (controls.pedalsButton());
        editor_test::click (controls.eqButton());

        // Every other round the pedalboard asks to close from its own button and the editor
        // goes away before that request is handled.
        if (round % 2 == 1)
            if (auto* close = editor_test::findButton (*controls.pedalOverlay(), "CLOSE"))
                close->onClick();

        // Deleting comes before pumping: the other way round, a pending close request would be
        // handled while the editor still exists.
        editor.reset();
        editor_test::pumpMessages();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    // The flag must be cleared before the join, or the loop would never end.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 4);
}
} // namespace
