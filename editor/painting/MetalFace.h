#pragma once

#include <juce_graphics/juce_graphics.h>

// The dark brushed-metal plate of the push buttons and the cabinet block: drop shadow,
// top-to-bottom shade, an optional sheen across the top and a thin border.
namespace MetalFace
{
    struct Shade
    {
        juce::uint32 top = 0xFF2C2C2C, bottom = 0xFF1A1A1A, border = 0xFF484848;
        float shadowAlpha = 0.5f;
        float sheenHeight = 0.0f; // fraction of the plate's height; 0 draws none
    };

    // Fills a plate of width x height pixels, drawn half a pixel in so its border is crisp.
    void paint (juce::Graphics&, int width, int height, const Shade&);
}
