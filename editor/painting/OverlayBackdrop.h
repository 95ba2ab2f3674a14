#pragma once

#include <juce_graphics/juce_graphics.h>

// What every overlay draws first: the editor dimmed, and a rounded panel shaded from top to
// bottom in from the edges.
namespace OverlayBackdrop
{
    struct Look
    {
        float dimAlpha;
        float inset;
        juce::Colour top, bottom;
        bool radial; // a radial shade from the top centre instead of a vertical one
        float corner;
    };

    // Returns the panel, for the overlay to draw on.
    juce::Rectangle<float> paint (juce::Graphics&, juce::Rectangle<int> overlayBounds, const Look&);
}
