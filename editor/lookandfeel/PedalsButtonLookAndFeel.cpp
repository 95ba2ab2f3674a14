/*
 * Draws the icon and word of the pedals button; the face beneath comes from the inherited
 * drawButtonBackground(). layoutFor() alone decides the geometry, and drawButtonText() places
 * every part of the icon as a fraction of the box it returns. The layout depends on nothing but
 * the bounds, so it can be computed without a button or a Graphics.
 */
#include "PedalsButtonLookAndFeel.h"

#include "EditorFonts.h"
#include "painting/Circles.h"

// Bounds of 120 by 40 at the origin give an inner area of 104 by 30 at (8, 5), an icon width of
// 30, an icon box of 26 by 27 at (10, 6.5) and a text area of 67 by 28 at (45, 6).
PedalsButtonLookAndFeel::Layout PedalsButtonLookAndFeel::layoutFor (juce::Rectangle<int> bounds)
{
    const float ix = (float) bounds.getX() + 8.0f;
    const float iy = (float) bounds.getY() + 5.0f;
    // Clamped at zero, so a button smaller than its margins gives empty areas instead of negative
    // sizes.
    const float iw = (float) juce::jmax (bounds.getWidth() - 16, 0);
    const float ih = (float) juce::jmax (bounds.getHeight() - 10, 0);

    // The icon takes 38% of the inner width until that reaches 30 pixels, at an inner width of
    // about 79; beyond that all extra width goes to the word.
    const float iconW = juce::jmin (iw, juce::jmin (0.38f * iw, 30.0f));
    const float rest = iw - iconW;
    // The gap never exceeds what the icon leaves, so the text width below cannot go negative.
    const float gap = juce::jmin (rest, 7.0f);

    Layout layout;
    layout.inner = { ix, iy, iw, ih };
    layout.iconWidth = iconW;
    layout.iconBox = { ix + 2.0f, iy + 1.5f, juce::jmax (iconW - 4.0f, 0.0f), juce::jmax (ih - 3.0f, 0.0f) };
    layout.textArea = { juce::roundToInt (ix + iconW + gap), juce::roundToInt (iy + 1.0f),
                        juce::roundToInt (juce::jmax (rest - gap, 0.0f)), juce::roundToInt (juce::jmax (ih - 2.0f, 0.0f)) };
    return layout;
}

void PedalsButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                              bool shouldDrawButtonAsDown)
{
    const auto layout = layoutFor (button.getLocalBounds());
    const bool enabled = button.isEnabled();
    // Scales the alpha of every part of the icon, so the whole icon fades together when pressed or
    // disabled.
    const float a = ! enabled ? 0.35f : shouldDrawButtonAsDown ? 0.75f : 1.0f;

    const float bx = layout.iconBox.getX();
    const float by = layout.iconBox.getY();
    const float bw = layout.iconBox.getWidth();
    const float bh = layout.iconBox.getHeight();

    // Enclosure
    g.setColour (juce::Colour (0xFF1E4D7B).withAlpha (a));
    g.fillRoundedRectangle (bx, by, bw, bh, 3.0f);
    g.setColour (juce::Colour (0xFF6EB6FF).withAlpha (0.65f * a));
    g.drawRoundedRectangle (bx, by, bw, bh, 3.0f, 1.3f);

    // Three knobs across the top
    const float kr = juce::jmin (0.13f * bw, 3.0f);
    for (int i = 1; i <= 3; ++i)
    {
        // Centres at a quarter, a half and three quarters of the box: 6.5, 13 and 19.5 pixels in
        // for a box 26 wide.
        const float kx = bx + 0.25f * (float) i * bw;
        const float ky = by + 0.28f * bh;
        g.setColour (juce::Colour (0xFF1A1A1A).withAlpha (a));
        Circles::fill (g, kx, ky, kr);
        g.setColour (juce::Colour (0xFFD0D0D0).withAlpha (0.75f * a));
        Circles::outline (g, kx, ky, kr, 0.7f);
    }

    // LED
    const float lx = bx + 0.5f * bw;
    const float ly = by + 0.52f * bh;
    g.setColour (juce::Colour (0xFF6EB6FF).withAlpha (0.95f * a));
    // The radius is fixed, unlike those of the knobs and footswitch, which shrink with a narrow
    // box. The lamp shows no pedal's state; it only fades with the button.
    Circles::fill (g, lx, ly, 2.2f);
    g.setColour (juce::Colours::white.withAlpha (0.45f * a));
    // The glint covers the upper part of the lamp, ending at its centre line.
    g.fillEllipse (lx - 0.99f, ly - 1.54f, 1.98f, 1.54f);

    // Footswitch
    const float fr = juce::jmin (0.2f * bw, 4.5f);
    const float fy = by + 0.8f * bh;
    g.setColour (juce::Colour (0xFF2A2A2A).withAlpha (a));
    // Shares the lamp's x, so both stay on the middle of the box.
    Circles::fill (g, lx, fy, fr);
    g.setColour (juce::Colour (0xFFAAAAAA).withAlpha (0.85f * a));
    Circles::outline (g, lx, fy, fr, 0.9f);

    // The word is fixed: the button's own text is only its name.
    g.setFont (EditorFonts::defaultSansSerif (juce::jmax (0.42f * (float) button.getHeight(), 12.0f)));
    // The word changes colour with the state instead of using the icon's alpha, so it stays
    // opaque.
    g.setColour (! enabled ? juce::Colour (0xFF5A5A5A)
                           : shouldDrawButtonAsDown ? juce::Colour (0xFF7A9FC0)
                                                    : juce::Colour (0xFF6EB6FF).brighter (0.15f));
    g.drawFittedText ("PEDALS", layout.textArea, juce::Justification::centredLeft, 1, 0.0f);
}
