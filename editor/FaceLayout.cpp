/*
 * Turns a window size into the rectangles of the front panel's controls and captions, with no
 * state kept between calls. Knobs, levers and their captions are worked out as fractions of the
 * width and height, so they follow the stretched picture. The remaining controls are set by fixed
 * pixel offsets from the window's edges. Nothing is clamped here, so the caller has to keep the
 * window large enough.
 */
#include "FaceLayout.h"

namespace
{
// Knob centres, as fractions of the width, in single precision: knobs and captions share them.
constexpr float knobCentre (int k) { return (399.5f + 65.0f * (float) k) / 1080.0f; }

// Fractions of the width, shared by each lever and its captions so that they stay aligned.
constexpr float powerSwitchCentre = 0.2766798f;
constexpr float cleanSwitchCentre = 0.3083004f;

juce::Rectangle<int> proportionalBounds (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}

// Centres a lever on its point: at 1280 x 480 the power switch comes to x 341, y 305, 26 wide and
// 62 high.
juce::Rectangle<int> leverBounds (float w, float h, float centre)
{
    return proportionalBounds (w * centre - (w * 0.02f) * 0.5f, h * FaceLayout::leverRow - (h * 0.13f) * 0.5f,
                               w * 0.02f, h * 0.13f);
}

// Captions are truncated, where the controls are rounded.
juce::Rectangle<int> leverCaption (float w, float h, float centre, bool below)
{
    // The 10 is half the caption's height, which centres it 8% of the height from the lever row:
    // at 480 high, y is 287 above and 364 below.
    const float y = below ? h * 0.08f + h * FaceLayout::leverRow - 10.0f
                          : h * FaceLayout::leverRow - h * 0.08f - 10.0f;
    return { (int) (w * centre - 30.0f), (int) y, 60, 20 };
}
} // namespace

FaceLayout::Face FaceLayout::layoutFor (int width, int height)
{
    const float w = (float) width;
    const float h = (float) height;
    Face face;

    for (int k = 0; k < numKnobs; ++k)
    {
        face.knobs[(size_t) k] = proportionalBounds (w * knobCentre (k) - (w * 0.048f) * 0.5f,
                                                     h * 0.725f - (h * 0.19f) * 0.5f,
                                                     w * 0.048f, h * 0.19f);
        face.knobCaptions[(size_t) k] = { (int) (w * knobCentre (k) - 40.0f), (int) (h * 0.625f - 10.0f), 80, 20 };
    }

    face.powerSwitch = leverBounds (w, h, powerSwitchCentre);
    face.cleanSwitch = leverBounds (w, h, cleanSwitchCentre);
    face.powerCaption = leverCaption (w, h, powerSwitchCentre, false);
    face.cleanCaption = leverCaption (w, h, cleanSwitchCentre, false);
    face.crunchCaption = leverCaption (w, h, cleanSwitchCentre, true);

    // The right-hand blocks end 9 px from the window's edge. In each gain row the slider sits
    // between its two buttons with 2 px gaps.
    face.loadIrButton = { width - 177, height - 26, 168, 22 };
    face.levelMeter = { width - 177, height - 46, 168, 16 };
    face.inputLabel = { width - 177, height - 136, 168, 11 };
    face.outputLabel = { width - 177, height - 85, 168, 11 };
    face.inputDownButton = { width - 177, height - 123, 24, 22 };
    face.inputUpButton = { width - 33, height - 123, 24, 22 };
    face.inputSlider = { width - 151, height - 123, 116, 22 };
    face.outputDownButton = { width - 177, height - 72, 24, 22 };
    face.outputUpButton = { width - 33, height - 72, 24, 22 };
    face.outputSlider = { width - 151, height - 72, 116, 22 };
    face.resetButton = { 10, 10, 70, 22 };
    face.pedalsButton = { 10, height - 50, 128, 36 };
    face.cabinetPanel = { width - 219, 8, 210, 98 };
    face.cabinetSelector = { width - 212, 47, 196, 24 };
    face.eqButton = { width - 212, 75, 196, 24 };
    return face;
}
