#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Black rotary knob with an engraved scale, used by the amp and pedal knobs.
class MetalKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Rotary knobs have no track.
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}

    // The value bubble sits above the knob, not over its neighbour.
    int getSliderPopupPlacement (juce::Slider&) override { return juce::BubbleComponent::above; }
};
