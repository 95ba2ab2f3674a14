#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The audio device of a first start (no saved setup). The framework takes the first device
// type that lists a device, and ALSA comes before JACK; a running JACK server is what the user
// started on purpose, so it comes first.
namespace FirstAudioDevice
{
    // A saved setup, as the framework writes one, that opens the JACK server's default ports
    // with the first input alone; null when no JACK server runs (or JACK is not installed).
    std::unique_ptr<juce::XmlElement> jackSetupWhenRunning();

    // Why no audio device is open, in words for the settings window; empty when one is.
    // The types are scanned again: a card plugged in or a server started since counts.
    juce::String whyNone (juce::AudioDeviceManager&);
}
