#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Small helpers for driving overlay components headless.
namespace overlay_support
{
    // Direct children of `parent` that are a T, in stacking order.
    template <typename T>
    std::vector<T*> childrenOf (juce::Component& parent)
    {
        std::vector<T*> found;
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<T*> (child))
                found.push_back (typed);
        return found;
    }

    // The child at `index` of the stacking order if it is a T, else null.
    template <typename T>
    T* childAt (juce::Component& parent, int index)
    {
        return dynamic_cast<T*> (parent.getChildComponent (index));
    }

    inline juce::MouseEvent mouseEventOn (juce::Component& target, juce::ModifierKeys mods, int clicks)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, centre, now, clicks, false };
    }

    // A left-button press and release over the button, delivered synchronously. The click may
    // destroy the button, so nothing of it is touched after the release.
    inline void click (juce::Button& button)
    {
        juce::Component& target = button;
        target.mouseDown (mouseEventOn (target, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1));
        target.mouseUp (mouseEventOn (target, juce::ModifierKeys(), 1));
    }

    inline void doubleClick (juce::Component& target)
    {
        target.mouseDoubleClick (mouseEventOn (target, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    }

    inline void altClick (juce::Component& target)
    {
        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        target.mouseDown (mouseEventOn (target, mods, 1));
        target.mouseUp (mouseEventOn (target, juce::ModifierKeys (juce::ModifierKeys::altModifier), 1));
    }

    // The overlay and its children painted over an opaque dark backdrop, as over the editor.
    inline juce::Image paintOverBackdrop (juce::Component& overlay)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, overlay.getWidth()), juce::jmax (1, overlay.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111111));
        overlay.paintEntireComponent (g, false);
        return image;
    }

    inline float brightness (juce::Colour c)
    {
        return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f;
    }

    // Mean absolute difference of the colour channels, 0 to 255.
    inline float distance (juce::Colour a, juce::Colour b)
    {
        return (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                + std::abs (a.getBlue() - b.getBlue())) / 3.0f;
    }

    inline bool isNonNegative (juce::Rectangle<int> r)
    {
        return r.getWidth() >= 0 && r.getHeight() >= 0;
    }
}
