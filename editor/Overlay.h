#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A panel laid over the whole editor (the pedalboard, the EQ). It holds no state of its own:
// the editor makes it on open and destroys it when it asks to be closed. Keyboard focus cycles
// among its own controls, never to those under it.
class Overlay : public juce::Component
{
public:
    Overlay (const juce::String& title, std::function<void()> onClose);

    // Asks the owner to close this overlay. The owner may destroy it during the call, so
    // nothing of the overlay is touched afterwards.
    void requestClose();

private:
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
