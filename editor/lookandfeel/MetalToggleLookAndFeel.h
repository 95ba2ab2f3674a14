#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Lever switch: a metal lever on a dark plate, up when on and down when off.
class MetalToggleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
