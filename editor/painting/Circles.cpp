/*
 * Turns a centre and radius into the bounding box that JUCE's ellipse calls take.
 */
#include "Circles.h"

void Circles::fill (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void Circles::outline (juce::Graphics& g, float cx, float cy, float radius, float thickness)
{
    // The line straddles the radius: half its thickness falls outside.
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, thickness);
}
