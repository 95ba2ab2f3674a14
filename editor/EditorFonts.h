#pragma once

#include <juce_graphics/juce_graphics.h>

namespace EditorFonts
{
    // The caption face: Arial where it is installed, otherwise a metric-compatible stand-in
    // (Linux has no Arial and JUCE's FreeType backend does not follow fontconfig aliases).
    juce::String arialFamilyName();

    // "Arial", bold, at the given height.
    juce::Font arialBold (float height);

    // The overlays' face: the framework's default sans-serif, bold unless another style is given.
    juce::Font defaultSansSerif (float height, int styleFlags = juce::Font::bold);
}
