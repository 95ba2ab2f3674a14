/*
 * Paints a lever switch from the button's toggle state: plate, lever, sheen, ball end, then a
 * faint hover tint. The state only moves the lever and puts the ball at its upper or lower end;
 * colours and light direction stay the same. Pressing has no look of its own. All main sizes
 * derive from the button's width and height.
 */
#include "MetalToggleLookAndFeel.h"

#include "painting/Circles.h"

void MetalToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();
    const bool on = button.getToggleState();

    // Plate
    const float pw = 0.52f * w;
    // The plate leaves 16% of the height free above and below, where the lever sticks out.
    const float ph = 0.68f * h;
    const float px = (w - pw) * 0.5f;
    const float py = (h - ph) * 0.5f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (px + 1.5f, py + 2.0f, pw, ph, 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF151515), px, py,
                                             juce::Colour (0xFF252525), px + pw, py + ph, false));
    g.fillRoundedRectangle (px, py, pw, ph, 2.0f);
    g.setColour (juce::Colour (0xFF404040));
    g.drawRoundedRectangle (px, py, pw, ph, 2.0f, 1.0f);

    // Lever
    const float lw = 0.55f * pw;
    const float lh = 0.56f * h;
    const float lx = (w - lw) * 0.5f;
    // The two positions mirror each other, with 35% of the lever past the plate's edge. At a
    // height of 100 the plate spans 16 to 84 and the lever is 56 long, so 19.6 of it stands out at
    // the top or the bottom.
    const float ly = on ? py - 0.35f * lh : py + ph - 0.65f * lh;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (lx + 1.2f, ly + 1.8f, lw, lh, 3.0f);

    // The shade runs corner to corner, light at the upper left; the extra stops make it darken
    // faster in the first half than in the second.
    juce::ColourGradient body (juce::Colour (0xFFD0D0D0), lx, ly, juce::Colour (0xFF404040), lx + lw, ly + lh, false);
    body.addColour (0.25, juce::Colour (0xFFA0A0A0));
    body.addColour (0.5, juce::Colour (0xFF707070));
    body.addColour (0.75, juce::Colour (0xFF585858));
    g.setGradientFill (body);
    g.fillRoundedRectangle (lx, ly, lw, lh, 3.0f);
    g.setColour (juce::Colour (0xFF888888));
    g.drawRoundedRectangle (lx, ly, lw, lh, 3.0f, 0.8f);

    // Sheen
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), lx + 0.1f * lw, ly + 2.0f,
                                             juce::Colours::transparentWhite, lx + 0.9f * lw, ly + 0.4f * lh, false));
    // Inset by 1.5 pixels on each side, hence the 3 taken off the width, so the lever's outline
    // stays free of it.
    g.fillRoundedRectangle (lx + 1.5f, ly + 1.5f, lw - 3.0f, 0.38f * lh, 2.5f);

    // Ball end, at the end of the lever that points away from the plate
    const float q = 0.38f * lw;
    const float bx = lx + 0.5f * lw;
    // The centre lies 0.9 q inside the lever's end, so the ball overhangs that end by a tenth of
    // its radius.
    const float by = on ? ly + 0.9f * q : ly + lh - 0.9f * q;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFE0E0E0), bx - 0.3f * q, by - 0.3f * q,
                                             juce::Colour (0xFF555555), bx + 0.4f * q, by + 0.4f * q, true));
    Circles::fill (g, bx, by, q);
    g.setColour (juce::Colour (0xFF999999));
    Circles::outline (g, bx, by, q, 0.7f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // The glint is off centre, up and to the left, to agree with the shading of the ball.
    g.fillEllipse (bx - 0.45f * q, by - 0.5f * q, 0.6f * q, 0.4f * q);

    if (shouldDrawButtonAsHighlighted)
    {
        // The tint covers the plate's area only, but being last it also lightens the part of the
        // lever within it.
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRoundedRectangle (px, py, pw, ph, 2.0f);
    }
}
