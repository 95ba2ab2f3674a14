#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace AppIdentity
{
    inline constexpr const char* name = "Brontal";
    inline constexpr const char* version = JucePlugin_VersionString;

    // Gives the window the application's icon where the platform shows one (title bar, task bar).
    void applyWindowIcon (juce::Component& window);
}
