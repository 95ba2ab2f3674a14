#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The audio device of a first start (no saved setup). The framework takes the first device
// type that lists a device: ALSA before JACK, and on Windows its own types before an audio
// interface's driver. What the user installed or started on purpose comes first instead.
namespace FirstAudioDevice
{
    // A saved setup, as the framework writes one, opening the first ASIO driver when one is
    // installed, else the JACK server's default ports when a server runs, with the first input
    // alone (a guitar); null when neither is there, and the framework chooses.
    std::unique_ptr<juce::XmlElement> setup();
}
