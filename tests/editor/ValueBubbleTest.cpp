// The framework's value bubble on every kind of slider: the parameter's own text, shown while the
// mouse holds the slider, inside the window, and gone again afterwards.
#include "EditorTestAccess.h"
#include "ProcessorFixture.h"

namespace
{
using editor_test::FaceControls;
using testing_support::setParam;

void press (juce::Slider& slider)
{
    slider.mouseDown (editor_test::mouseEventFor (slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1));
}

void release (juce::Slider& slider)
{
    slider.mouseUp (editor_test::mouseEventFor (slider, {}, 1));
}

TEST (ValueBubble, ShowsTheParameterTextWhileTheMouseHoldsASlider)
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor (processor);
    FaceControls controls (editor);

    // Pressed and let go without moving, a knob leaves the face exactly as it was.
    const auto atRest = editor_test::render (editor);
    press (*controls.knobs()[3]);
    EXPECT_NE (controls.knobs()[3]->getCurrentPopupDisplay(), nullptr);
    release (*controls.knobs()[3]);
    const auto afterPress = editor_test::render (editor);

    int differing = 0;
    for (int y = 0; y < atRest.getHeight(); ++y)
        for (int x = 0; x < atRest.getWidth(); ++x)
            differing += atRest.getPixelAt (x, y) != afterPress.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    // Both overlays open at once, the EQ on top: every kind of slider exists.
    editor_test::click (controls.pedalsButton());
    editor_test::click (controls.eqButton());
    ASSERT_NE (controls.pedalOverlay(), nullptr);
    ASSERT_NE (controls.eqOverlay(), nullptr);

    struct Case { const char* title; const char* id; float value; const char* text; juce::Component* window; };
    const Case cases[] {
        { "Bass", ParamIDs::bass, 6.5f, "6.5", &editor },                  // amp knob, 0 to 10
        { "Master Volume", ParamIDs::master, -3.04f, "-3.0 dB", &editor }, // amp knob, a level
        { "Gate", ParamIDs::gate, -50.0f, "-50.0 dB", &editor },
        { "Input", ParamIDs::input, -3.0f, "-3.0 dB", &editor },            // fader
        { "Chorus Rate", ParamIDs::pedChorusRate, 6.54f, "6.5", controls.pedalOverlay() },
        { "EQ 3", ParamIDs::eqBands[2], -3.0f, "-3.0 dB", controls.eqOverlay() },
        { "EQ 4", ParamIDs::eqBands[3], -0.04f, "0.0 dB", controls.eqOverlay() }, // never "-0.0"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* slider = editor_test::findSlider (*c.window, c.title);
        ASSERT_NE (slider, nullptr);
        setParam (processor, c.id, c.value);

        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), c.text);
        EXPECT_EQ (processor.parameterState.getParameter (c.id)->getCurrentValueAsText(), c.text); // what hosts show
        EXPECT_EQ (slider->getCurrentPopupDisplay(), nullptr);

        press (*slider);
        auto* bubble = slider->getCurrentPopupDisplay();
        ASSERT_NE (bubble, nullptr);
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_EQ (bubble->getParentComponent(), c.window);
        EXPECT_TRUE (c.window->getLocalBounds().contains (bubble->getBounds())) << bubble->getBounds().toString();

        release (*slider);
        EXPECT_EQ (slider->getCurrentPopupDisplay(), nullptr);
    }
}
} // namespace
