#pragma once

#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The "LOAD IR" flow: a WAV file chosen from where the last response came from, loaded as the
// custom cabinet, and a message when the file is refused.
namespace ImpulseResponseChooser
{
    // The folder of the last response when it is still there, else the home folder. A path
    // stored by another system is kept as it came, and is no folder here.
    juce::File startFolder (const juce::String& lastResponsePath);

    // Asynchronous: returns at once. `chooser` keeps the dialog alive and dies with `owner`,
    // which also parents the message.
    void launch (std::unique_ptr<juce::FileChooser>& chooser, VirtualAmplifierProcessor&, juce::Component& owner);

    // The selector's tooltip for the loaded response: its file name, empty when none is loaded.
    juce::String describe (const juce::String& responsePath);
}
