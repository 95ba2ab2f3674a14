#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The panel behind the cabinet selector and the "EQ" button: speaker icon and "CABINET" heading.
class CabinetBlockPanel : public juce::Component
{
public:
    struct Layout
    {
        juce::Rectangle<float> iconBox;
        std::array<juce::Point<float>, 4> speakerCentres; // row by row
        float speakerRadius;
        juce::Rectangle<int> headingArea;
    };

    // The header row of a panel of the given width (it does not depend on the height).
    static Layout layoutFor (int width);

    void paint (juce::Graphics&) override;
};
