#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// What the app does and says when no audio device, or not the saved one, could be opened.
namespace AudioDeviceProblems
{
// When the saved device failed and the framework found no other of its type, the first other
// type's device, opened without making it the saved choice.
void openFallback (juce::AudioDeviceManager& manager);

// Empty when the device `saved` names is the one open; else which one could not be opened, the
// framework's reason (from opening it once more) and what plays instead.
juce::String savedDeviceProblem (juce::AudioDeviceManager& manager, const juce::XmlElement* saved);

// Why no audio device is open, in words for the settings window; empty when one is.
// The types are scanned again: a card plugged in or a server started since counts.
juce::String whyNone (juce::AudioDeviceManager&);
} // namespace AudioDeviceProblems
