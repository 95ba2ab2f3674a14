/*
 * Deals with a start that left no device open, or a different one from the saved choice.
 * openFallback changes the manager's device, while savedDeviceProblem and whyNone turn its state
 * into text, with an empty string meaning nothing to report. whyNone rescans every device type
 * before it answers, so it costs more than reading a flag.
 */
#include "AudioDeviceProblems.h"

namespace AudioDeviceProblems
{

void openFallback (juce::AudioDeviceManager& manager)
{
    if (manager.getCurrentAudioDevice() != nullptr)
        return;

    const auto failedType = manager.getCurrentAudioDeviceType();
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() == failedType || type->getDeviceNames().isEmpty())
            continue;
        // Passing false keeps this from counting as the user's choice, so the saved setup
        // survives. A listed device can still fail to open, hence the check before the next type
        // is tried.
        manager.setCurrentAudioDeviceType (type->getTypeName(), false);
        if (manager.getCurrentAudioDevice() != nullptr)
            return;
    }
}

juce::String savedDeviceProblem (juce::AudioDeviceManager& manager, const juce::XmlElement* saved)
{
    if (saved == nullptr || ! saved->hasTagName ("DEVICESETUP"))
        return {};

    const auto typeName = saved->getStringAttribute ("deviceType");
    auto name = saved->getStringAttribute ("audioDeviceName");
    if (name.isEmpty())
        name = saved->getStringAttribute ("audioOutputDeviceName");
    if (typeName.isEmpty() || name.isEmpty())
        return {};

    auto* current = manager.getCurrentAudioDevice();
    // Type and name must both match, because two device types can list the same card under one
    // name.
    if (current != nullptr && manager.getCurrentAudioDeviceType() == typeName && current->getName() == name)
        return {};

    juce::String reason;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != typeName || ! type->getDeviceNames().contains (name))
            continue;
        if (std::unique_ptr<juce::AudioIODevice> device { type->createDevice (name, name) })
        {
            reason = device->getLastError();
            if (reason.isEmpty())
            {
                juce::BigInteger inputs, outputs;
                inputs.parseString (saved->getStringAttribute ("audioDeviceInChans", "11"), 2);
                outputs.parseString (saved->getStringAttribute ("audioDeviceOutChans", "11"), 2);
                // An absent rate or buffer size is passed as 0. open returns an empty string on
                // success, so text here means failure.
                reason = device->open (inputs, outputs, saved->getDoubleAttribute ("audioDeviceRate"),
                                       saved->getIntAttribute ("audioDeviceBufferSize"));
                device->close();
            }
        }
        else
        {
            reason = "the driver did not load";
        }
    }
    if (reason.isEmpty())
        reason = typeName + " does not list it now";

    const auto instead = current != nullptr ? "Playing through \"" + current->getName() + "\" (" + manager.getCurrentAudioDeviceType() + ") instead."
                                            : juce::String ("No audio device is open.");
    // With name "Box", type "ALSA", a driver that did not load and nothing open, the first line
    // reads: "Box" (ALSA) could not be opened: the driver did not load. The second begins: No
    // audio device is open.
    return "\"" + name + "\" (" + typeName + ") could not be opened: " + reason + ".\n" + instead
           + " The saved choice is kept for the next start; Options, Audio/MIDI Settings changes it.";
}
juce::String whyNone (juce::AudioDeviceManager& manager)
{
    if (manager.getCurrentAudioDevice() != nullptr)
        return {};

    bool anyListed = false, hasJack = false;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        type->scanForDevices();
        // Inputs count as well: a type listing one microphone and no output makes anyListed true,
        // and the user is told to choose a device rather than to connect one.
        anyListed = anyListed || ! type->getDeviceNames (false).isEmpty() || ! type->getDeviceNames (true).isEmpty();
        hasJack = hasJack || type->getTypeName() == "JACK";
    }

    if (anyListed)
        return TRANS ("No audio device is open: the one last used could not be started. Choose a device below.");

   #if JUCE_LINUX || JUCE_BSD
    // No type lists a device by now, so a JACK type that is present is taken to mean a missing
    // server.
    const juce::String jack = hasJack ? TRANS ("no JACK server is running")
                                      : TRANS ("JACK is not installed (libjack)");
    return TRANS ("No audio device found: ALSA lists no sound card and ") + jack
         + TRANS (". Connect an audio interface or start a JACK server, then choose it here.");
   #else
    juce::ignoreUnused (hasJack);
    return TRANS ("No audio device found: the system lists no sound output. Connect an audio interface, then choose it here.");
   #endif
}
} // namespace AudioDeviceProblems
