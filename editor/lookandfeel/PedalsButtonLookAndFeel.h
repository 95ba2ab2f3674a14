#pragma once

#include "MetalButtonLookAndFeel.h"

// The "PEDALS" button: a small blue stomp-box icon and the word beside it, on the metal button face.
class PedalsButtonLookAndFeel : public MetalButtonLookAndFeel
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    struct Layout
    {
        juce::Rectangle<float> inner;   // the area inside the button's margins
        float iconWidth;
        juce::Rectangle<float> iconBox; // the stomp box itself
        juce::Rectangle<int> textArea;
    };

    // Where the icon and the word go inside a button of the given local bounds.
    static Layout layoutFor (juce::Rectangle<int> bounds);
};
