#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours shared by the editor, its overlays and its look-and-feels.
namespace EditorColours
{
    // Dark "engraved" ink for captions and knob scales on the light metal panel.
    inline const juce::Colour engravingColour { 0xFF514C48 };
    inline const juce::Colour lampOnColour    { 0xFF0040FF };
    inline const juce::Colour lampOffColour   { 0xFF001A66 };
    inline const juce::Colour windowFill      { 0xFF111111 };

    // Each pedal's body (drawn when it has no picture) and accent (LED, glow, "on" outline).
    struct PedalColours
    {
        juce::Colour body;
        juce::Colour accent;
    };

    inline const PedalColours compPedal   { juce::Colour (0xff163d66), juce::Colour (0xff7ec8ff) };
    inline const PedalColours boostPedal  { juce::Colour (0xff14532d), juce::Colour (0xff7dff9e) };
    inline const PedalColours distPedal   { juce::Colour (0xff5c2410), juce::Colour (0xffff9a55) };
    inline const PedalColours chorusPedal { juce::Colour (0xff3d1860), juce::Colour (0xffe0a0ff) };
    inline const PedalColours delayPedal  { juce::Colour (0xff5a450e), juce::Colour (0xffffd66a) };
    inline const PedalColours reverbPedal { juce::Colour (0xff4a1838), juce::Colour (0xffff6eb5) };
}
