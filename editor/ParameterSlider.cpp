#include "ParameterSlider.h"

ParameterSlider::~ParameterSlider()
{
    // The look-and-feel belongs to the editor; the attachment (a member) goes before the slider.
    setLookAndFeel (nullptr);
}

void ParameterSlider::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                              SliderStyle style, juce::LookAndFeel* lookAndFeel)
{
    setLookAndFeel (lookAndFeel);
    setSliderStyle (style);
    setTextBoxStyle (NoTextBox, false, 0, 0);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, *this);

    // After the attachment, which installs the parameter's default as the double-click value.
    if (auto* parameter = state.getParameter (parameterID))
        setDoubleClickReturnValue (true, parameter->convertFrom0to1 (0.5f), juce::ModifierKeys::altModifier);
}
