/*
 * Paints a rotary knob from back to front: shadow, scale, body, rim, cap, pointer, highlight. The
 * order matters, since each layer hides part of the one below. Only the pointer turns with the
 * value; the shading stays put, as if the light came from a fixed place at the upper left. Sizes
 * are fractions of the body radius r, so the knob scales as a whole.
 */
#include "MetalKnobLookAndFeel.h"

#include "painting/Circles.h"

#include "EditorColours.h"

namespace
{
// Angles run clockwise from twelve o'clock, as JUCE's rotary angles do, and y grows downwards,
// hence the minus. An angle of pi/2 gives (cx + radius, cy).
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}
} // namespace

void MetalKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float startAngle, float endAngle, juce::Slider&)
{
    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    // r is the radius of the body, not of the scale: in a 60 by 60 area r is 28, while the ticks
    // end at 1.24 r, about 34.7 from the centre.
    const float r = (float) juce::jmin (width, height) * 0.5f - 2.0f;
    // sliderPos is a proportion from 0 to 1, so 0.5 points to the middle of the arc.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    const float pi = juce::MathConstants<float>::pi;

    // Drop shadow
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), cx, cy,
                                             juce::Colours::transparentBlack, cx, cy + 1.35f * r, true));
    // The body covers this disc out to r, so only the ring beyond it shows as shadow.
    Circles::fill (g, cx, cy, 1.25f * r);

    // Scale: major ticks at both ends and at 5/11 of the arc (not at its middle).
    for (int i = 0; i < 12; ++i)
    {
        // Twelve ticks make eleven gaps; dividing by 11 puts the last tick exactly on endAngle.
        const float theta = startAngle + ((float) i / 11.0f) * (endAngle - startAngle);
        const bool major = (i == 0 || i == 5 || i == 11);
        const float outer = 1.24f * r;
        // Every tick ends at 1.24 r. Minor ones start 35% of the way out from 1.1 r, at about
        // 1.149 r, and so are shorter.
        const float inner = major ? 1.1f * r : 1.1f * r + (1.24f * r - 1.1f * r) * 0.35f;

        g.setColour (EditorColours::engravingColour.withAlpha (major ? 1.0f : 0.55f));
        g.drawLine (juce::Line<float> (onCircle (cx, cy, inner, theta), onCircle (cx, cy, outer, theta)),
                    major ? 1.5f : 0.8f);
    }

    // Body
    {
        // The radial shade is centred up and to the left of the knob's own centre, which puts the
        // lightest spot there.
        juce::ColourGradient body (juce::Colour (0xFF2E2E2E), cx - 0.3f * r, cy - 0.4f * r,
                                   juce::Colour (0xFF0D0D0D), cx + 0.5f * r, cy + 0.6f * r, true);
        body.addColour (0.55, juce::Colour (0xFF181818));
        g.setGradientFill (body);
        Circles::fill (g, cx, cy, r);
    }

    // Rim: lit from the upper left, open at the bottom.
    {
        juce::Path lit;
        // Clockwise from the top, the lit arc runs from -162 to 18 degrees and the shaded one from
        // 18 to 162, leaving 36 degrees bare at the bottom.
        lit.addCentredArc (cx, cy, r, r, 0.0f, -0.9f * pi, 0.1f * pi, true);
        g.setColour (juce::Colour (0xFF555555));
        g.strokePath (lit, juce::PathStrokeType (1.4f));

        juce::Path shaded;
        shaded.addCentredArc (cx, cy, r, r, 0.0f, 0.1f * pi, 0.9f * pi, true);
        g.setColour (juce::Colour (0xFF050505));
        g.strokePath (shaded, juce::PathStrokeType (1.2f));
    }

    // Cap
    {
        const float c = 0.78f * r;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF222222), cx - 0.2f * c, cy - 0.3f * c,
                                                 juce::Colour (0xFF0A0A0A), cx + 0.3f * c, cy + 0.4f * c, true));
        Circles::fill (g, cx, cy, c);
        g.setColour (juce::Colour (0xFF383838));
        Circles::outline (g, cx, cy, c, 0.8f);
    }

    // Pointer
    {
        const float length = 0.68f * r;
        // The floor of 1.5 pixels takes over when r is below about 23, so small knobs keep a
        // visible pointer.
        const float thickness = juce::jmax (0.065f * r, 1.5f);
        const float s = std::sin (angle);
        const float k = std::cos (angle);
        const float tipX = cx + length * s;
        const float tipY = cy - length * k;

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (cx + 1.5f * s + 0.8f, cy - 1.5f * k + 1.2f, tipX + 0.8f, tipY + 1.2f, 0.7f * thickness);

        // The shade is vertical and does not turn: a pointer aimed up is mostly white, one aimed
        // down light grey.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, cx, cy - 0.2f * length,
                                                 juce::Colour (0xFFCCCCCC), cx, cy + 2.0f, false));
        g.drawLine (cx + 0.12f * r * s, cy - 0.12f * r * k, tipX, tipY, thickness);

        g.setColour (juce::Colours::white);
        // The dot is wider than the line, 1.4 times its thickness across, and rounds off the tip.
        Circles::fill (g, tipX, tipY, 0.7f * thickness);
    }

    // Highlight
    {
        const float h = 0.52f * r;
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), cx - 0.4f * h, cy - 0.85f * h,
                                                 juce::Colours::transparentWhite, cx + 0.2f * h, cy - 0.1f * h, true));
        // Painted last, so the faint gloss also lies over the pointer when it passes the upper
        // left.
        g.fillEllipse (cx - 0.9f * h, cy - 1.1f * h, 1.4f * h, 0.75f * h);
    }
}
