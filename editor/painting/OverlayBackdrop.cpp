/*
 * Dims the whole overlay, then fills the rounded panel and returns its rectangle, so callers need
 * not repeat the inset arithmetic.
 */
#include "OverlayBackdrop.h"

juce::Rectangle<float> OverlayBackdrop::paint (juce::Graphics& g, juce::Rectangle<int> overlayBounds, const Look& look)
{
    g.fillAll (juce::Colours::black.withAlpha (look.dimAlpha));

    const auto panel = overlayBounds.toFloat().reduced (look.inset);
    // A radial shade takes this point as its centre and the panel's height as its radius, so x
    // matters there; a vertical one needs only equal x at both ends.
    const float shadeX = look.radial ? panel.getCentreX() : panel.getX();

    g.setGradientFill (juce::ColourGradient (look.top, shadeX, panel.getY(),
                                             look.bottom, shadeX, panel.getBottom(), look.radial));
    g.fillRoundedRectangle (panel, look.corner);
    return panel;
}
