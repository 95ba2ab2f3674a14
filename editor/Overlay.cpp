#include "Overlay.h"

Overlay::Overlay (const juce::String& title, std::function<void()> onCloseToUse)
    : onClose (std::move (onCloseToUse))
{
    setTitle (title);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

void Overlay::requestClose()
{
    // The callback usually destroys this overlay, and with it onClose: call a copy.
    if (auto callback = onClose)
        callback();
}
