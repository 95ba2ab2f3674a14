#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A slider bound to one processor parameter, set up the same way for every knob, fader and EQ
// band: look, style, no text box, the attachment, and a double-click (or Alt-click) that
// returns to the middle of the parameter's range rather than to its default.
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider() = default;
    ~ParameterSlider() override;

    // An ID the state does not know leaves the slider unbound: it moves but changes nothing.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                 SliderStyle style, juce::LookAndFeel* lookAndFeel);

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
