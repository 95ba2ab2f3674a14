#include "FirstAudioDevice.h"

namespace FirstAudioDevice
{
namespace
{
// The first ASIO driver, an audio interface's own, with the first input only.
std::unique_ptr<juce::XmlElement> asioDriverSetup()
{
    std::unique_ptr<juce::AudioIODeviceType> asio (juce::AudioIODeviceType::createAudioIODeviceType_ASIO());
    if (asio == nullptr)
        return nullptr;

    asio->scanForDevices();
    const auto names = asio->getDeviceNames();
    if (names.isEmpty())
        return nullptr;

    const auto name = names[asio->getDefaultDeviceIndex (false)];
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", asio->getTypeName());
    setup->setAttribute ("audioOutputDeviceName", name);
    setup->setAttribute ("audioInputDeviceName", name);
    setup->setAttribute ("audioDeviceInChans", "1");
    setup->setAttribute ("audioDeviceOutChans", "11");
    return setup;
}

// The JACK server's default ports; nothing without a server.
std::unique_ptr<juce::XmlElement> jackServerSetup()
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
} // namespace

std::unique_ptr<juce::XmlElement> setup()
{
    if (auto asio = asioDriverSetup())
        return asio;
    return jackServerSetup();
}
} // namespace FirstAudioDevice
