#include "Overlay.h"

Overlay::Overlay (std::function<void()> onCloseToUse)
    : onClose (std::move (onCloseToUse))
{
}

void Overlay::requestClose()
{
    // The callback usually destroys this overlay, and with it onClose: call a copy.
    if (auto callback = onClose)
        callback();
}
