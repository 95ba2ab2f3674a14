/*
 * Moves keyboard focus on Tab and switches the outline on or off to match how the focus was
 * gained.
 */
#include "FocusOutline.h"

bool FocusOutline::moveOnTab (juce::Component& host, const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey) || key.getModifiers().isCommandDown())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || ! host.isParentOf (focused))
        return false;

    focused->moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());

    // Asked again because the move may have put the focus on another component, or on none.
    if (auto* now = juce::Component::getCurrentlyFocusedComponent())
        now->setHasFocusOutline (true);

    return true;
}

void FocusOutline::hideOnClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr)
        e.eventComponent->setHasFocusOutline (false);
}
