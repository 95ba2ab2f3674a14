#pragma once

#include "FaceLayout.h"

#include <juce_graphics/juce_graphics.h>

// The lettering engraved on the front panel, drawn over the picture.
namespace FacePainter
{
    // Captions keep their size from the default width up and shrink with narrower windows,
    // where the knobs move closer together.
    juce::Font knobCaptionFont (int width);
    juce::Font leverCaptionFont (int width);

    void paintCaptions (juce::Graphics&, const FaceLayout::Face&, int width);
}
