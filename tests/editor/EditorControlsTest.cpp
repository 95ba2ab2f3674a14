// What the editor's controls do to the processor, and what the processor's state does to them.
#include "EditorTestAccess.h"
#include "GestureCounter.h"
#include "ProcessorFixture.h"

#include <functional>

namespace
{
using editor_test::FaceControls;
using testing_support::getParam;
using testing_support::setParam;

// Members are built in this order and destroyed in reverse, so the editor is gone before the
// processor it refers to, and each test starts with a fresh set.
struct EditorTest : ::testing::Test
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor { processor };
    FaceControls controls { editor };
};

// The lens centre and a point of the glow, left of the lamp (the power lever is on its right).
bool lampLooksLit (VirtualAmplifierEditor& editor)
{
    const auto image = editor_test::render (editor);
    // The offsets scale with the window: at 900 pixels wide u is 7.2, the lens is read at x = 213
    // and the glow 21.6 pixels further left, at x = 191.
    const float u = (float) editor.getWidth() * 0.008f;
    const float cx = (float) editor.getWidth() * 0.23667985f;
    const float cy = (float) editor.getHeight() * 0.7f;
    const auto lens = image.getPixelAt (juce::roundToInt (cx), juce::roundToInt (cy));
    const auto glow = image.getPixelAt (juce::roundToInt (cx - 3.0f * u), juce::roundToInt (cy));

    const bool lensLit = lens.getBlue() > 170;
    // The glow is judged by how far blue exceeds red, not by brightness: with red at 80, blue must
    // be at least 106.
    const bool glowing = glow.getBlue() > glow.getRed() + 25;
    // Lens and glow must change together. If they disagree, the check fails here with both colours
    // printed, and the lamp counts as dark.
    EXPECT_EQ (lensLit, glowing) << "lens " << lens.toDisplayString (true) << ", glow " << glow.toDisplayString (true);
    return lensLit && glowing;
}

// Each case flips the power parameter, by the lever, the host, RESET or a loaded state, then
// compares the parameter, the lever and the rendered lamp with one expected value, so a view that
// missed the change shows up by itself.
TEST_F (EditorTest, PilotLampFollowsThePowerParameterFromAnywhere)
{
    struct Case
    {
        const char* how;
        float powerBefore;
        std::function<void (EditorTest&)> change;
        bool litAfter;
    };

    const Case cases[] {
        { "lever clicked off", 1.0f, [] (EditorTest& t) { editor_test::click (t.controls.powerSwitch()); }, false },
        { "lever clicked on", 0.0f, [] (EditorTest& t) { editor_test::click (t.controls.powerSwitch()); }, true },
        { "host switches it off", 1.0f, [] (EditorTest& t) { setParam (t.processor, ParamIDs::power, 0.0f); }, false },
        { "RESET", 0.0f, [] (EditorTest& t) { editor_test::click (t.controls.resetButton()); }, true },
        { "state with power off loaded", 1.0f, [] (EditorTest& t)
          {
              // A second processor makes the state, so the one under test still has its power on
              // until the load switches it off.
              VirtualAmplifierProcessor other;
              setParam (other, ParamIDs::power, 0.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              t.processor.setStateInformation (state.getData(), (int) state.getSize());
              // Delivers whatever the load left in the message queue before the lever and the lamp
              // are read.
              editor_test::pumpMessages();
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        setParam (processor, ParamIDs::power, c.powerBefore);
        // All cases share one editor, so the starting look is asserted first; otherwise a lamp
        // stuck in the expected state would pass.
        ASSERT_EQ (lampLooksLit (editor), c.powerBefore > 0.5f);

        c.change (*this);
        EXPECT_EQ (getParam (processor, ParamIDs::power) > 0.5f, c.litAfter);
        EXPECT_EQ (controls.powerSwitch().getToggleState(), c.litAfter);
        EXPECT_EQ (lampLooksLit (editor), c.litAfter);
    }
}

// The expected values are midpoints, not defaults: drive goes to 5 here, while RESET in a later
// test takes it to 10.
TEST_F (EditorTest, DoubleClickAndAltClickSetTheMiddleOfTheRange)
{
    struct Case { juce::Slider* slider; const char* id; float expected; };
    const auto knobs = controls.knobs();
    const Case cases[] {
        { knobs[0], ParamIDs::bass, 5.0f },      { knobs[1], ParamIDs::mid, 5.0f },
        { knobs[2], ParamIDs::treble, 5.0f },    { knobs[3], ParamIDs::drive, 5.0f },
        { knobs[4], ParamIDs::presence, 5.0f },  { knobs[5], ParamIDs::master, -24.0f },
        { knobs[6], ParamIDs::gate, -50.0f },
        { &controls.inputSlider(), ParamIDs::input, 0.0f }, { &controls.outputSlider(), ParamIDs::output, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.parameterState.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        const float awayFromMiddle = parameter->convertFrom0to1 (0.9f);

        setParam (processor, c.id, awayFromMiddle);
        // Shows that this slider is tied to this parameter, so a wrong knob order in the table
        // fails here and not in the click checks.
        ASSERT_NEAR (c.slider->getValue(), awayFromMiddle, 1.0e-3);
        c.slider->mouseDoubleClick (editor_test::mouseEventFor (*c.slider, {}, 2));
        EXPECT_NEAR (getParam (processor, c.id), c.expected, 1.0e-3f);

        // The double-click has left the value in the middle; without moving it away again, the
        // alt-click check would pass even if the click did nothing.
        setParam (processor, c.id, awayFromMiddle);
        const juce::ModifierKeys altClick (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
        c.slider->mouseDown (editor_test::mouseEventFor (*c.slider, altClick, 1));
        c.slider->mouseUp (editor_test::mouseEventFor (*c.slider, juce::ModifierKeys::altModifier, 1));
        EXPECT_NEAR (getParam (processor, c.id), c.expected, 1.0e-3f);
    }
}

// Each press is one host gesture around the change, as a knob drag would be.
TEST_F (EditorTest, StepButtonsNudgeTheGainByOneDecibelWithinItsRange)
{
    struct Case { const char* id; float start; bool up; float expected; };
    // The rows cover a step cut short by the limit (23.5 up gives 24), presses with no room left
    // (24 up, -24 down) and a step across zero that keeps its fraction (0.3 down gives -0.7).
    const Case cases[] {
        { ParamIDs::output, 23.5f, true, 24.0f },  { ParamIDs::output, 24.0f, true, 24.0f },
        { ParamIDs::output, -24.0f, false, -24.0f }, { ParamIDs::output, 0.3f, false, -0.7f },
        { ParamIDs::input, 23.5f, true, 24.0f },   { ParamIDs::input, -23.5f, false, -24.0f },
        { ParamIDs::input, 0.3f, false, -0.7f },   { ParamIDs::input, -3.0f, true, -2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.up ? " + at " : " - at ") + juce::String (c.start));
        const bool isOutput = juce::String (c.id) == ParamIDs::output;
        const char* otherId = isOutput ? ParamIDs::input : ParamIDs::output;
        auto& button = isOutput ? (c.up ? controls.outputUpButton() : controls.outputDownButton())
                                : (c.up ? controls.inputUpButton() : controls.inputDownButton());
        auto& fader = isOutput ? controls.outputSlider() : controls.inputSlider();

        setParam (processor, c.id, c.start);
        // The other fader gets a value of its own, so a button wired to the wrong gain shows up in
        // the last check of the loop.
        setParam (processor, otherId, 5.0f);
        // Counting starts after the two setParam calls, so that only what the click causes is in
        // the totals.
        GestureCounter gestures (processor);
        editor_test::click (button);

        EXPECT_NEAR (getParam (processor, c.id), c.expected, 1.0e-4f);
        const auto& parameter = *processor.parameterState.getParameter (c.id);
        // This holds at the limit too: a press that leaves 24 dB at 24 still opens and closes one
        // gesture.
        EXPECT_EQ (gestures.begins (parameter), 1);
        EXPECT_EQ (gestures.ends (parameter), 1);
        EXPECT_EQ (gestures.totalBegins(), 1);
        EXPECT_EQ (gestures.changesOutsideGestures, 0);
        EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-4);
        EXPECT_NEAR (getParam (processor, otherId), 5.0f, 1.0e-4f);
    }
}

// Three parameters are moved off their defaults, yet the loop at the end expects one begin and one
// end from every parameter, including those the reset leaves at the value they had.
TEST_F (EditorTest, ResetChangesEveryParameterInsideAGesture)
{
    setParam (processor, ParamIDs::drive, 2.0f);
    setParam (processor, ParamIDs::cabinet, 4.0f);
    setParam (processor, ParamIDs::eqBands[9], -6.0f);

    GestureCounter gestures (processor);
    editor_test::click (controls.resetButton());

    EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::drive), 10.0f);
    EXPECT_EQ (processor.getCabinetIndex(), 0);
    EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::eqBands[9]), 0.0f);
    EXPECT_EQ (gestures.changesOutsideGestures, 0);
    for (auto* parameter : processor.getParameters())
    {
        EXPECT_EQ (gestures.begins (*parameter), 1) << parameter->getName (64);
        EXPECT_EQ (gestures.ends (*parameter), 1) << parameter->getName (64);
    }
}

// The open list is drawn by the selector's look-and-feel, which reads the colours from itself.
TEST_F (EditorTest, CabinetListOpensInTheFacesDarkAndGreen)
{
    auto& look = controls.cabinetSelector().getLookAndFeel();
    // The image starts out transparent, so an opaque dark pixel can only come from the background
    // call.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);

    look.drawPopupMenuBackgroundWithOptions (g, 200, 60, juce::PopupMenu::Options());
    EXPECT_EQ (image.getPixelAt (100, 30), juce::Colour (0xFF1A1A1A));

    juce::PopupMenu::Item item ("Classic British 4x12");
    look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 24 }, true, item, juce::PopupMenu::Options());
    EXPECT_EQ (image.getPixelAt (2, 12), juce::Colour (0xFF3A5A3A));
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colours::white);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
}

struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

// Writes a mono 24-bit WAV at 48 kHz with a full-scale first sample and a half-scale one ten
// samples later. When the stream or the writer fails it returns an empty File, which the caller
// catches with existsAsFile(). The file lives only as long as `temp`.
juce::File writeImpulseResponse (const juce::TemporaryFile& temp)
{
    juce::AudioBuffer<float> ir (1, 256);
    ir.clear();
    ir.setSample (0, 0, 1.0f);
    ir.setSample (0, 10, 0.5f);

    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr)
        return {};
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.release(), 48000.0, 1, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples()))
        return {};
    // The writer is destroyed on return, which finishes the WAV header and closes the stream
    // before the caller loads the file.
    return temp.getFile();
}

// The cases run in order on one processor and build on each other: the index goes 3, 7, 0, 10, 0,
// so each is a real change. The processor moves at once, the selector only after tick().
TEST_F (EditorTest, CabinetSelectorFollowsChangesMadeElsewhereWithinOneTick)
{
    auto& selector = controls.cabinetSelector();
    ASSERT_EQ (selector.getNumItems(), 11);
    EXPECT_EQ (selector.getSelectedItemIndex(), 0);
    EXPECT_EQ (selector.getItemText (10), "Custom IR");

    // The user's choice goes to the processor as an index.
    selector.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCabinetIndex(), 3);

    juce::TemporaryFile irFile (".wav");
    const auto ir = writeImpulseResponse (irFile);
    ASSERT_TRUE (ir.existsAsFile());

    struct Case { const char* how; std::function<void (EditorTest&)> change; int expected; const char* text; };
    const Case cases[] {
        { "host", [] (EditorTest& t) { setParam (t.processor, ParamIDs::cabinet, 7.0f); }, 7, "Punchy British 4x12" },
        { "RESET", [] (EditorTest& t) { editor_test::click (t.controls.resetButton()); }, 0, "Classic British 4x12" },
        { "impulse response loaded", [ir] (EditorTest& t) { t.processor.loadCustomImpulseResponse (ir); }, 10, "Custom IR" },
        { "RESET after the file", [] (EditorTest& t) { editor_test::click (t.controls.resetButton()); }, 0, "Classic British 4x12" },
    };

    ChangeCounter counter;
    // Added after the user's choice above, so that one is not counted.
    selector.addListener (&counter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        const int before = selector.getSelectedItemIndex();
        c.change (*this);
        ASSERT_EQ (processor.getCabinetIndex(), c.expected);
        EXPECT_EQ (selector.getSelectedItemIndex(), before); // only the timer moves it

        controls.tick();
        // A combo box can also notify its listeners asynchronously, so the queue is emptied before
        // the count is checked.
        editor_test::pumpMessages();
        EXPECT_EQ (selector.getSelectedItemIndex(), c.expected);
        EXPECT_EQ (selector.getText(), c.text);
        EXPECT_EQ (processor.getCabinetIndex(), c.expected);
        EXPECT_EQ (counter.changes, 0) << "the sync must not report a user change";
    }

    // The selector belongs to the fixture and outlives the local counter, so it must not keep a
    // pointer to it.
    selector.removeListener (&counter);
}

// The resize corner is always on top; everything else is stacked by the editor.
juce::Component* topmostChild (juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* child = parent.getChildComponent (i); ! child->isAlwaysOnTop())
            return child;
    return nullptr;
}

TEST_F (EditorTest, OverlaysCoverTheEditorAndCloseFromTheirOwnButtons)
{
    editor_test::click (controls.pedalsButton());
    auto* pedals = controls.pedalOverlay();
    ASSERT_NE (pedals, nullptr);
    EXPECT_EQ (pedals->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (topmostChild (editor), pedals);

    // Pressing again only brings the open overlay forward: same object, same contents.
    editor_test::click (controls.pedalsButton());
    EXPECT_EQ (controls.pedalOverlay(), pedals);

    editor_test::click (controls.eqButton());
    auto* eq = controls.eqOverlay();
    ASSERT_NE (eq, nullptr);
    EXPECT_GT (editor.getIndexOfChildComponent (eq), editor.getIndexOfChildComponent (pedals));

    // Overlays follow the window and stay on top.
    editor.setSize (900, 300);
    EXPECT_EQ (pedals->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (eq->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (topmostChild (editor), eq);

    auto* closeEq = editor_test::findButton (*eq, "FECHAR");
    ASSERT_NE (closeEq, nullptr);
    editor_test::click (*closeEq);
    EXPECT_EQ (controls.eqOverlay(), nullptr);
    EXPECT_EQ (controls.pedalOverlay(), pedals);

    auto* closePedals = editor_test::findButton (*pedals, "CLOSE");
    ASSERT_NE (closePedals, nullptr);
    editor_test::click (*closePedals);
    EXPECT_EQ (controls.pedalOverlay(), nullptr);
    EXPECT_EQ (topmostChild (editor), &controls.eqButton()); // back to the plain layout order

    // A closed overlay can be opened again: the button must not take the old one for still being
    // there.
    editor_test::click (controls.pedalsButton());
    EXPECT_NE (controls.pedalOverlay(), nullptr);
}
} // namespace
