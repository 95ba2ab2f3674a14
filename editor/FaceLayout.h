#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything on the front panel goes for a window of a given size. The knobs, levers and
// captions sit at fractions of the picture, which is stretched over the window; the blocks on
// the right and at the bottom keep their pixel sizes, anchored to the corners.
namespace FaceLayout
{
    constexpr int numKnobs = 7;
    constexpr std::array<const char*, numKnobs> knobCaptions { "BASS", "MID", "TREBLE", "OVERDRIVE",
                                                               "PRESENCE", "MASTER", "GATE" };

    // The default size, and the smallest at which no control covers another and the captions
    // stay apart (the right-hand column needs 723 x 243; the pedalboard's footswitches and
    // three-knob rows need about 960 x 334).
    constexpr int defaultWidth = 1280, defaultHeight = 480;
    constexpr int minimumWidth = 960, minimumHeight = 360;
    constexpr int maximumWidth = 3000, maximumHeight = 1500;

    // Fractions of the window: the pilot lamp's centre, the lever row.
    constexpr float pilotLampX = 0.23667985f;
    constexpr float leverRow = 0.7f;

    struct Face
    {
        std::array<juce::Rectangle<int>, numKnobs> knobs; // bass to gate
        juce::Rectangle<int> powerSwitch, cleanSwitch;
        juce::Rectangle<int> loadIrButton, levelMeter, inputLabel, outputLabel;
        juce::Rectangle<int> inputDownButton, inputUpButton, inputSlider;
        juce::Rectangle<int> outputDownButton, outputUpButton, outputSlider;
        juce::Rectangle<int> resetButton, pedalsButton;
        juce::Rectangle<int> cabinetPanel, cabinetSelector, eqButton;

        // Captions painted on the picture: above each knob; "POWER" and "CLEAN" above their
        // levers, "CRUNCH" below the clean lever.
        std::array<juce::Rectangle<int>, numKnobs> knobCaptions;
        juce::Rectangle<int> powerCaption, cleanCaption, crunchCaption;
    };

    Face layoutFor (int width, int height);
}
