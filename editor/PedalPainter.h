#pragma once

#include <juce_graphics/juce_graphics.h>

// The pedalboard's artwork: the board the pedals stand on, and each pedal with its LED and
// footswitch. The overlay's controls are drawn on top by the framework.
namespace PedalPainter
{
    void paintBoard (juce::Graphics&, juce::Rectangle<int> overlayBounds);

    struct Pedal
    {
        juce::Rectangle<int> bounds, ledArea, footswitch;
        juce::Colour body;   // drawn when there is no picture
        juce::Colour accent; // LED, glow and the "on" outline
        const juce::Image& picture;
        bool on;
    };

    // Nothing is drawn for a pedal without area.
    void paintPedal (juce::Graphics&, const Pedal&);
}
