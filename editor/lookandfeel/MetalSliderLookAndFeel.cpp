/*
 * Paints a horizontal fader in layers: track, green level, thumb, then the value as text. The
 * level and the thumb both follow sliderPos, while the text comes from the slider's own value.
 * Vertical sizes are fractions of the height, so track, thumb and text grow together.
 */
#include "MetalSliderLookAndFeel.h"

#include "EditorFonts.h"
#include "painting/Circles.h"

// Here sliderPos is an x coordinate in pixels, in the same space as x, not a proportion as it is
// for rotary sliders.
void MetalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x;
    const float fy = (float) y;
    const float fw = (float) width;
    const float fh = (float) height;

    // Track
    const float ty = fy + 0.35f * fh;
    // With 0.35 of the height above it and 0.3 for itself, the track is centred: at a height of 20
    // it spans 7 to 13.
    const float th = 0.3f * fh;
    g.setColour (juce::Colour (0xFF141414));
    g.fillRoundedRectangle (fx, ty, fw, th, 2.0f);
    g.setColour (juce::Colour (0xFF383838));
    g.drawRoundedRectangle (fx, ty, fw, th, 2.0f, 0.8f);

    // Level, from the left edge to the thumb centre
    const float levelWidth = juce::jmax (sliderPos - fx, 0.0f);
    // The shade is stretched over the current level, so the brightest green is always at the
    // thumb, however short the level is.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF006633), fx, ty,
                                             juce::Colour (0xFF00AA55), fx + levelWidth, ty, false));
    g.fillRoundedRectangle (fx, ty, levelWidth, th, 2.0f);

    // Thumb
    const float my = fy + 0.5f * fh;
    const float q = 0.38f * fh;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (sliderPos - q + 0.5f, my - q + 1.0f, 2.0f * q, 2.0f * q);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFCCCCCC), sliderPos - q, my - q,
                                             juce::Colour (0xFF555555), sliderPos + q, my + q, true));
    Circles::fill (g, sliderPos, my, q);
    g.setColour (juce::Colour (0xFF888888));
    Circles::outline (g, sliderPos, my, q, 0.8f);

    // Value
    g.setColour (juce::Colour (0xFFAAAAAA));
    g.setFont (EditorFonts::arialBold (0.45f * fh));
    // Drawn last and centred on the whole fader, so the thumb passes behind the figure. One
    // decimal is kept: zero reads "0.0 dB".
    g.drawText (juce::String (slider.getValue(), 1) + " dB", x, y, width, height, juce::Justification::centred, true);
}
