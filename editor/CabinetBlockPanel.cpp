/*
 * Draws the panel's metal face, a small icon of four speakers and the heading beside it. All
 * geometry comes from layoutFor, a pure function of the width, which paint calls again on each
 * repaint, so no layout is stored that could go stale after a resize. Sizes are clamped at zero,
 * so a very narrow panel shrinks the icon and heading instead of giving them negative widths.
 */
#include "CabinetBlockPanel.h"

#include "EditorFonts.h"
#include "painting/Circles.h"
#include "painting/MetalFace.h"

CabinetBlockPanel::Layout CabinetBlockPanel::layoutFor (int width)
{
    const float rx = 0.5f;
    const float ry = 0.5f;
    const float rw = (float) juce::jmax (width - 1, 0);

    const float hx = rx + 8.0f;
    const float hy = ry + 5.0f;
    const float hw = juce::jmax (rw - 16.0f, 0.0f);
    // The icon takes 22% of the header row up to 32 pixels, a limit reached when the row is about
    // 145 wide. The gap then takes at most what is left, so the heading's width can't fall below
    // zero.
    const float iconW = juce::jmin (hw, juce::jmin (0.22f * hw, 32.0f));
    const float rest = hw - iconW;
    const float gap = juce::jmin (rest, 8.0f);

    Layout layout;
    layout.headingArea = { juce::roundToInt (hx + iconW + gap), juce::roundToInt (hy),
                           juce::roundToInt (rest - gap), 28 };

    const float bx = hx + 1.0f;
    const float by = hy + 1.0f;
    const float bw = juce::jmax (iconW - 2.0f, 0.0f);
    layout.iconBox = { bx, by, bw, 26.0f };

    // A 2 x 2 grid of speakers inside the icon box.
    const float cell = juce::jmax (bw - 6.0f, 0.0f) * 0.5f;
    // At full size the box is 30 wide, so a cell is 12, t is 9.8, pad is 4.9 and the radius 3.98.
    // The centres then fall 9 and 21 from the box's left edge, symmetric about its middle.
    const float t = juce::jmax (cell - 2.2f, 0.0f);
    const float pad = t * 0.5f;
    layout.speakerRadius = juce::jmin (8.3f, t) * 0.48f;

    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            layout.speakerCentres[(size_t) (i * 2 + j)] = { bx + 3.0f + (float) j * cell + 1.1f + pad,
                                                            by + 7.75f + 10.5f * (float) i };
    return layout;
}

void CabinetBlockPanel::paint (juce::Graphics& g)
{
    MetalFace::Shade shade;
    shade.sheenHeight = 0.28f;
    // The face covers the whole component, so it has to be painted before the icon and heading.
    MetalFace::paint (g, getWidth(), getHeight(), shade);

    const auto layout = layoutFor (getWidth());
    const auto& box = layout.iconBox;

    g.setColour (juce::Colour (0xFF1E4D7B));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xFF6EB6FF).withAlpha (0.65f));
    g.drawRoundedRectangle (box, 3.0f, 1.2f);

    const float s = layout.speakerRadius;
    for (const auto& centre : layout.speakerCentres)
    {
        const float cx = centre.x;
        const float cy = centre.y;
        g.setColour (juce::Colour (0xFF3A3A3A));
        Circles::fill (g, cx, cy, s);
        g.setColour (juce::Colour (0xFF151515));
        Circles::fill (g, cx, cy, 0.35f * s);
        g.setColour (juce::Colour (0xFF6EB6FF).withAlpha (0.4f));
        Circles::outline (g, cx, cy, s, 0.7f);
    }

    g.setFont (EditorFonts::defaultSansSerif (13.44f));
    g.setColour (juce::Colour (0xFF6EB6FF).brighter (0.15f));
    g.drawFittedText ("CABINET", layout.headingArea, juce::Justification::centredLeft, 1, 0.0f);
}
