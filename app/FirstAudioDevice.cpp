#include "FirstAudioDevice.h"

namespace FirstAudioDevice
{
std::unique_ptr<juce::XmlElement> jackSetupWhenRunning()
{
    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return nullptr;

    jack->scanForDevices(); // lists the server's clients; nothing without a server
    const auto inputs = jack->getDeviceNames (true), outputs = jack->getDeviceNames (false);
    if (outputs.isEmpty())
        return nullptr;

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", jack->getTypeName());
    setup->setAttribute ("audioOutputDeviceName", outputs[jack->getDefaultDeviceIndex (false)]);
    if (! inputs.isEmpty())
    {
        setup->setAttribute ("audioInputDeviceName", inputs[jack->getDefaultDeviceIndex (true)]);
        setup->setAttribute ("audioDeviceInChans", "1"); // a guitar is the first input
    }
    return setup;
}

juce::String whyNone (juce::AudioDeviceManager& manager)
{
    if (manager.getCurrentAudioDevice() != nullptr)
        return {};

    bool anyListed = false, hasJack = false;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        type->scanForDevices();
        anyListed = anyListed || ! type->getDeviceNames (false).isEmpty() || ! type->getDeviceNames (true).isEmpty();
        hasJack = hasJack || type->getTypeName() == "JACK";
    }

    if (anyListed)
        return TRANS ("No audio device is open: the one last used could not be started. Choose a device below.");

   #if JUCE_LINUX || JUCE_BSD
    const juce::String jack = hasJack ? TRANS ("no JACK server is running")
                                      : TRANS ("JACK is not installed (libjack)");
    return TRANS ("No audio device found: ALSA lists no sound card and ") + jack
         + TRANS (". Connect an audio interface or start a JACK server, then choose it here.");
   #else
    juce::ignoreUnused (hasJack);
    return TRANS ("No audio device found: the system lists no sound output. Connect an audio interface, then choose it here.");
   #endif
}
}
