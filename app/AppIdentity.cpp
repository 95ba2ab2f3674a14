#include "AppIdentity.h"

#include <BinaryData.h>

void AppIdentity::applyWindowIcon (juce::Component& window)
{
    // The peer exists once the window is on the desktop (the standalone window adds itself
    // when it is constructed); the window manager scales the big image for the task bar.
    if (auto* peer = window.getPeer())
        peer->setIcon (juce::ImageCache::getFromMemory (BinaryData::icon_256_png, BinaryData::icon_256_pngSize));
}
