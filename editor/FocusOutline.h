#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's focus outline shows where Tab took the focus, and not where a click did.
namespace FocusOutline
{
    // Moves the focus within `host` on Tab (Shift+Tab backwards) and outlines where it lands;
    // false for any other key or when the focus is not inside `host`.
    bool moveOnTab (juce::Component& host, const juce::KeyPress&);

    // A control that takes the focus from the mouse is plainly where the pointer is.
    void hideOnClick (const juce::MouseEvent&);
}
