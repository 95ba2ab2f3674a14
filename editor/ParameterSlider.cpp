#include "ParameterSlider.h"

#include <cmath>

ParameterSlider::~ParameterSlider()
{
    // The look-and-feel belongs to the editor or an overlay.
    setLookAndFeel (nullptr);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
ParameterSlider::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                         SliderStyle style, juce::LookAndFeel* look, juce::Component* popupParent)
{
    setLookAndFeel (look);
    setSliderStyle (style);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);

    // The attachment makes the bubble and screen readers show the parameter's own text.
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, *this);
    setPopupDisplayEnabled (true, true, popupParent, hoverShowMs);

    // After the attachment, which installs the parameter's default as the double-click value.
    if (auto* parameter = state.getParameter (parameterID))
    {
        setDoubleClickReturnValue (true, parameter->convertFrom0to1 (0.5f), juce::ModifierKeys::altModifier);
        setTitle (parameter->getName (64));
    }

    return attachment;
}

double ParameterSlider::keyboardStep (double rangeLength)
{
    const double rough = rangeLength / 100.0;
    if (! (rough > 0.0))
        return 0.0;

    const double decade = std::pow (10.0, std::floor (std::log10 (rough)));
    double best = decade;

    for (const double multiple : { 2.0, 5.0, 10.0 })
        if (std::abs (std::log (rough / (multiple * decade))) < std::abs (std::log (rough / best)))
            best = multiple * decade;

    return best;
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const double step = keyboardStep (getMaximum() - getMinimum());
    double change = 0.0;

    if (key == juce::KeyPress::rightKey || key == juce::KeyPress::upKey)
        change = step;
    else if (key == juce::KeyPress::leftKey || key == juce::KeyPress::downKey)
        change = -step;
    else
        return false;

    // One key press is one gesture for the host, like a short drag.
    const ScopedDragNotification gesture (*this);
    setValue (getValue() + change, juce::sendNotificationSync);
    return true;
}

// The framework shows the hover bubble as soon as the mouse enters or moves; it waits here until
// the mouse has rested, so that sweeping across the panel does not flash a bubble on every knob.
// (The framework's mouseEnter does nothing else, so it is not called.)
void ParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    hoverBubbleDue = false;
    restingMouse.emplace (e);
    startTimer (hoverDelayMs);
}

void ParameterSlider::mouseMove (const juce::MouseEvent& e)
{
    if (hoverBubbleDue)
    {
        Slider::mouseMove (e);
        return;
    }

    restingMouse.emplace (e);
    startTimer (hoverDelayMs);
}

void ParameterSlider::mouseExit (const juce::MouseEvent& e)
{
    stopTimer();
    hoverBubbleDue = false;
    restingMouse.reset();
    Slider::mouseExit (e);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    stopTimer(); // a drag shows its own bubble at once
    Slider::mouseDown (e);
}

void ParameterSlider::timerCallback()
{
    stopTimer();
    hoverBubbleDue = true;

    if (restingMouse.has_value() && ! isMouseButtonDown())
        Slider::mouseMove (*restingMouse);
}
