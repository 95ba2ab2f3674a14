#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours shared by the editor and its look-and-feels.
namespace EditorColours
{
    // Dark "engraved" ink for captions and knob scales on the light metal panel.
    inline const juce::Colour engravingColour { 0xFF514C48 };
    inline const juce::Colour lampOnColour    { 0xFF0040FF };
    inline const juce::Colour lampOffColour   { 0xFF001A66 };
    inline const juce::Colour windowFill      { 0xFF111111 };
}
