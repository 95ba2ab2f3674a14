/*
 * Overrides the face and the caption of JUCE's V4 buttons separately, so a derived look can keep
 * this face and draw only its own caption.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Dark metal push button with light text.
class MetalButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
