#include "AudioDeviceChoice.h"

namespace AudioDeviceChoice
{
std::unique_ptr<juce::XmlElement> firstStartSetup()
{
    std::unique_ptr<juce::AudioIODeviceType> asio (juce::AudioIODeviceType::createAudioIODeviceType_ASIO());
    if (asio == nullptr)
        return nullptr;

    asio->scanForDevices();
    const auto names = asio->getDeviceNames();
    if (names.isEmpty())
        return nullptr;

    // One name serves both directions here: the default output's name is stored as the input name
    // too.
    const auto name = names[asio->getDefaultDeviceIndex (false)];
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", asio->getTypeName());
    setup->setAttribute ("audioOutputDeviceName", name);
    setup->setAttribute ("audioInputDeviceName", name);
    // Channel masks are base 2 text with the lowest bit for channel 0: "1" is the first input
    // alone, "11" the first two outputs.
    setup->setAttribute ("audioDeviceInChans", "1");
    setup->setAttribute ("audioDeviceOutChans", "11");
    return setup;
}

void openFallback (juce::AudioDeviceManager& manager)
{
    if (manager.getCurrentAudioDevice() != nullptr)
        return;

    // Copied before the loop, since each attempt below changes the manager's current type.
    const auto failedType = manager.getCurrentAudioDeviceType();
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() == failedType || type->getDeviceNames().isEmpty())
            continue;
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
    if (current != nullptr && manager.getCurrentAudioDeviceType() == typeName && current->getName() == name)
        return {};

    juce::String reason;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != typeName || ! type->getDeviceNames().contains (name))
            continue;
        // A separate device is created just to collect the driver's own error text; the manager's
        // device is not touched, and leaving this scope destroys the trial one.
        if (std::unique_ptr<juce::AudioIODevice> device { type->createDevice (name, name) })
        {
            reason = device->getLastError();
            if (reason.isEmpty())
            {
                juce::BigInteger inputs, outputs;
                // A missing mask is read as "11", which sets bits 0 and 1, so the trial asks for
                // two channels.
                inputs.parseString (saved->getStringAttribute ("audioDeviceInChans", "11"), 2);
                outputs.parseString (saved->getStringAttribute ("audioDeviceOutChans", "11"), 2);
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
    return "\"" + name + "\" (" + typeName + ") could not be opened: " + reason + ".\n" + instead
           + " The saved choice is kept for the next start; Options, Audio/MIDI Settings changes it.";
}
} // namespace AudioDeviceChoice
