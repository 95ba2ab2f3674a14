#pragma once

#include <juce_graphics/juce_graphics.h>

// Circles given by centre and radius, as the artwork is measured.
namespace Circles
{
    void fill (juce::Graphics&, float cx, float cy, float radius);
    void outline (juce::Graphics&, float cx, float cy, float radius, float thickness);
}
