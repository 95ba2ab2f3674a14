#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The audio device the app opens when nothing is saved yet, and what it says when the saved
// one could not be opened (the framework then plays through another device quietly and keeps
// the saved choice for the next start).
namespace AudioDeviceChoice
{
// An audio interface's own driver when one is installed: the first ASIO driver, with the
// first input only (a guitar). Null where there is none, or no ASIO.
std::unique_ptr<juce::XmlElement> firstStartSetup();

// When the saved device failed and the framework found no other of its type, the first other
// type's device, opened without making it the saved choice.
void openFallback (juce::AudioDeviceManager& manager);

// Empty when the device `saved` names is the one open; else which one could not be opened, the
// framework's reason (from opening it once more) and what plays instead.
juce::String savedDeviceProblem (juce::AudioDeviceManager& manager, const juce::XmlElement* saved);
} // namespace AudioDeviceChoice
