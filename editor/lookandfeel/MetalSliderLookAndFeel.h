#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Level fader: dark track, green level up to a metal thumb, value in dB drawn over it.
class MetalSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
};
