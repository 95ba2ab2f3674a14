// The editor without a mouse: Escape, where keyboard focus may go while an overlay is open,
// arrow keys on sliders, and what a screen reader is told about each control.
#include "EditorTestAccess.h"
#include "GestureCounter.h"
#include "ProcessorFixture.h"

namespace
{
using editor_test::FaceControls;
using testing_support::getParam;
using testing_support::setParam;

struct EditorKeyboardTest : ::testing::Test
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor { processor };
    FaceControls controls { editor };

    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        const bool used = editor.keyPressed (juce::KeyPress (keyCode, mods, 0));
        editor_test::pumpMessages();
        return used;
    }
};

TEST_F (EditorKeyboardTest, EscapeClosesTheOverlayOnTop)
{
    EXPECT_FALSE (press (juce::KeyPress::escapeKey)) << "nothing open: the key is left to the host";

    editor_test::click (controls.pedalsButton());
    editor_test::click (controls.eqButton());
    ASSERT_NE (controls.eqOverlay(), nullptr);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (controls.eqOverlay(), nullptr);
    EXPECT_NE (controls.pedalOverlay(), nullptr);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (controls.pedalOverlay(), nullptr);
}

// Tab cycles inside the overlay on top (it is the keyboard focus container of its controls), and
// screen readers see only that overlay; closing it gives the face back.
TEST_F (EditorKeyboardTest, NothingUnderAnOpenOverlayCanBeReached)
{
    auto reachableUnder = [] (juce::Component& container)
    {
        juce::Array<juce::Component*> found;
        auto traverser = container.createKeyboardFocusTraverser();
        for (auto* c : traverser->getAllComponents (&container))
        {
            found.addIfNotAlreadyThere (c);
            EXPECT_EQ (c->findKeyboardFocusContainer(), &container) << c->getTitle();
            for (auto* next : { traverser->getNextComponent (c), traverser->getPreviousComponent (c) })
                EXPECT_TRUE (next == nullptr || container.isParentOf (next)) << c->getTitle() << " -> " << next->getTitle();
        }
        return found;
    };

    auto accessibleFaceControls = [this]
    {
        int count = 0;
        for (auto* child : editor.getChildren())
            if (child != controls.pedalOverlay() && child != controls.eqOverlay() && child->isAccessible())
                ++count;
        return count;
    };

    const int faceChildren = accessibleFaceControls();
    ASSERT_GT (faceChildren, 20);

    editor_test::click (controls.pedalsButton());
    auto* pedals = controls.pedalOverlay();
    EXPECT_EQ (reachableUnder (*pedals).size(), 6 + 16 + 1); // footswitches, knobs, CLOSE
    EXPECT_EQ (accessibleFaceControls(), 1); // only the resize corner
    EXPECT_TRUE (pedals->isAccessible());

    editor_test::click (controls.eqButton());
    EXPECT_EQ (reachableUnder (*controls.eqOverlay()).size(), 10 + 2); // bands, FLAT, FECHAR
    EXPECT_FALSE (pedals->isAccessible());
    EXPECT_TRUE (controls.eqOverlay()->isAccessible());

    press (juce::KeyPress::escapeKey);
    EXPECT_TRUE (pedals->isAccessible());
    EXPECT_EQ (accessibleFaceControls(), 1);

    press (juce::KeyPress::escapeKey);
    EXPECT_EQ (accessibleFaceControls(), faceChildren);
}

// Tab reads the face as a player does, left to right and then down the right-hand column, and
// the pedalboard pedal by pedal.
TEST_F (EditorKeyboardTest, TabFollowsThePanelsInReadingOrder)
{
    auto titlesInTabOrder = [] (juce::Component& container)
    {
        juce::StringArray titles;
        for (auto* c : container.createKeyboardFocusTraverser()->getAllComponents (&container))
            titles.add (c->getTitle());
        return titles.joinIntoString (", ");
    };

    EXPECT_EQ (titlesInTabOrder (editor),
               "RESET, PEDALS, Power, Clean, Bass, Mid, Treble, Overdrive, Presence, Master Volume, Gate, "
               "Cabinet, EQ, Input -, Input, Input +, Output -, Output, Output +, LOAD IR");

    editor_test::click (controls.pedalsButton());
    EXPECT_TRUE (titlesInTabOrder (*controls.pedalOverlay()).startsWith (
        "Comp Amount, Comp Sustain, Comp On, Boost Drive, Boost Tone, Boost On, Dist Drive"));
    EXPECT_TRUE (titlesInTabOrder (*controls.pedalOverlay()).endsWith ("Reverb Damping, Reverb On, CLOSE"));
}

// One step per key, about a hundredth of the range, as one host gesture; modified arrows and
// other keys are left alone.
TEST_F (EditorKeyboardTest, ArrowKeysMoveASliderOneStepAsOneGesture)
{
    editor_test::click (controls.pedalsButton());
    editor_test::click (controls.eqButton());

    struct Case { const char* title; const char* id; float start; int key; float expected; };
    const Case cases[] {
        { "Bass", ParamIDs::bass, 5.0f, juce::KeyPress::rightKey, 5.1f },
        { "Bass", ParamIDs::bass, 5.0f, juce::KeyPress::downKey, 4.9f },
        { "Bass", ParamIDs::bass, 10.0f, juce::KeyPress::upKey, 10.0f },
        { "Gate", ParamIDs::gate, -50.0f, juce::KeyPress::leftKey, -51.0f },
        { "Master Volume", ParamIDs::master, -24.0f, juce::KeyPress::upKey, -23.5f },
        { "Output", ParamIDs::output, 0.0f, juce::KeyPress::downKey, -0.5f },
        { "Chorus Rate", ParamIDs::pedChorusRate, 3.0f, juce::KeyPress::rightKey, 3.1f },
        { "EQ 1", ParamIDs::eqBands[0], 0.0f, juce::KeyPress::upKey, 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " from " + juce::String (c.start));
        auto* slider = editor_test::findSlider (editor, c.title);
        ASSERT_NE (slider, nullptr);
        EXPECT_TRUE (slider->getWantsKeyboardFocus());
        auto& parameter = *processor.parameterState.getParameter (c.id);
        setParam (processor, c.id, c.start);

        GestureCounter gestures (processor);
        EXPECT_FALSE (slider->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (slider->keyPressed (juce::KeyPress ('a')));
        EXPECT_FLOAT_EQ (getParam (processor, c.id), c.start);

        EXPECT_TRUE (slider->keyPressed (juce::KeyPress (c.key)));
        EXPECT_NEAR (getParam (processor, c.id), c.expected, 1.0e-4f);
        EXPECT_EQ (gestures.begins (parameter), 1);
        EXPECT_EQ (gestures.ends (parameter), 1);
        EXPECT_EQ (gestures.totalBegins(), 1);
        EXPECT_EQ (gestures.changesOutsideGestures, 0);
    }
}

// Everything a screen reader can land on says what it is: sliders and switches their
// parameter's name, buttons their text, and each a description; a slider's value is read
// out as the parameter's own text.
TEST_F (EditorKeyboardTest, EveryControlHasATitleAndADescription)
{
    editor_test::click (controls.pedalsButton());
    editor_test::click (controls.eqButton());

    int controls = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            visit (*c);
            auto* button = dynamic_cast<juce::Button*> (c);
            auto* slider = dynamic_cast<juce::Slider*> (c);
            if (button == nullptr && slider == nullptr && dynamic_cast<juce::ComboBox*> (c) == nullptr)
                continue;

            ++controls;
            SCOPED_TRACE (c->getTitle() + " at " + c->getBounds().toString());
            EXPECT_TRUE (c->getTitle().isNotEmpty());
            EXPECT_TRUE (c->getDescription().isNotEmpty());
            EXPECT_TRUE (c->getWantsKeyboardFocus());

            if (button != nullptr)
            {
                EXPECT_TRUE (c->getTitle().contains (button->getButtonText()));
            }

            if (slider != nullptr)
            {
                const auto* parameter = editor_test::parameterTitled (processor, c->getTitle());
                ASSERT_NE (parameter, nullptr);
                EXPECT_EQ (slider->getTextFromValue (slider->getValue()), parameter->getCurrentValueAsText());
            }
        }
    };
    visit (editor);

    // Face: 7 knobs, 2 faders, 2 switches, 8 buttons, the selector; pedalboard: 6 footswitches,
    // 16 knobs, CLOSE; EQ: 10 bands, FLAT, FECHAR.
    EXPECT_EQ (controls, 20 + 23 + 12);
}
} // namespace
