#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// A slider bound to one processor parameter, set up the same way for every knob, fader and EQ
// band: look, style, no text box, the attachment, and a double-click (or Alt-click) that
// returns to the middle of the parameter's range rather than to its default.
//
// Beyond its drawing it shows its value in the framework's bubble while dragged (and after the
// mouse rests on it for a moment) in the parameter's own text, takes keyboard focus, moves with
// the arrow keys as one host gesture per key, and carries the parameter's name as its title for
// screen readers.
class ParameterSlider : public juce::Slider,
                        private juce::Timer
{
public:
    static constexpr int hoverDelayMs = 500;
    static constexpr int hoverShowMs = 2000;

    ParameterSlider() = default;
    ~ParameterSlider() override;

    // Returns the binding for the owner to keep in a container declared after its sliders, so
    // that the bindings go first. An ID the state does not know leaves the slider unbound: it
    // moves but changes nothing. The value bubble is added to `popupParent` (the editor or an
    // overlay), so it stays inside the plug-in's window.
    [[nodiscard]] std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
            SliderStyle style, juce::LookAndFeel* look, juce::Component* popupParent);

    // About a hundredth of the range, rounded to 1, 2 or 5 times a power of ten: 0.1 on a
    // 0-10 knob, 0.5 dB on a +-24 dB fader, 0.2 dB on an EQ band, 1 dB on the gate.
    static double keyboardStep (double rangeLength);

    bool keyPressed (const juce::KeyPress&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    std::optional<juce::MouseEvent> restingMouse; // where the mouse stopped, until the delay runs out
    bool hoverBubbleDue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
