/*
 * Paints a plate in layers: shadow, shaded face, optional sheen, border. The border comes last so
 * that it covers the edges of the fills.
 */
#include "MetalFace.h"

void MetalFace::paint (juce::Graphics& g, int width, int height, const Shade& shade)
{
    const float rx = 0.5f;
    const float ry = 0.5f;
    // One pixel less than the size, to go with the half-pixel start: a width of 100 spans 0.5 to
    // 99.5.
    const float rw = (float) juce::jmax (width - 1, 0);
    const float rh = (float) juce::jmax (height - 1, 0);

    g.setColour (juce::Colours::black.withAlpha (shade.shadowAlpha));
    // Shifted right and down, so the face hides all but a thin edge of it.
    g.fillRoundedRectangle (rx + 0.5f, ry + 1.0f, rw, rh, 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (shade.top), rx, ry,
                                             juce::Colour (shade.bottom), rx, ry + rh, false));
    g.fillRoundedRectangle (rx, ry, rw, rh, 3.0f);

    if (shade.sheenHeight > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // Inset by a pixel to stay within the border.
        g.fillRoundedRectangle (rx + 1.0f, ry + 1.0f, rw - 2.0f, shade.sheenHeight * rh, 3.0f);
    }

    g.setColour (juce::Colour (shade.border));
    g.drawRoundedRectangle (rx, ry, rw, rh, 3.0f, 0.9f);
}
