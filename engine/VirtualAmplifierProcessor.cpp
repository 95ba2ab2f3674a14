// Construction, buses and the message-thread operations the editor uses.
#include "VirtualAmplifierProcessor.h"

#include "ImpulseResponseFile.h"

// Ties the parameter tree to the rig and carries out the operations that change it from the
// message thread. Reads go through atomic pointers cached here in table order, while writes go
// through the parameter objects, so the host hears of them. A new impulse response is decoded,
// handed to the cabinet, remembered by path and only then selected.
VirtualAmplifierProcessor::VirtualAmplifierProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, "Parameters", ParameterTable::createParameterLayout())
{
    for (size_t i = 0; i < parameterValues.size(); ++i)
    {
        parameterValues[i] = parameterState.getRawParameterValue (ParameterTable::specs()[i].id);
        jassert (parameterValues[i] != nullptr);
    }
}

VirtualAmplifierProcessor::~VirtualAmplifierProcessor() = default;

bool VirtualAmplifierProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

int VirtualAmplifierProcessor::getCabinetIndex() const
{
    const float value = parameterValues[(size_t) ParamIndex::cabinet]->load();
    // Converting NaN or infinity to int is undefined, so such a value reads as the first cabinet.
    return std::isfinite (value) ? (int) value : 0;
}

void VirtualAmplifierProcessor::setCabinetIndex (int index)
{
    // With N choices, -1 becomes 0 and N becomes N - 1.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterState.getParameter (ParamIDs::cabinet)))
        *choice = juce::jmin (juce::jmax (index, 0), choice->choices.size() - 1);
}

juce::Result VirtualAmplifierProcessor::loadCustomImpulseResponse (const juce::File& file)
{
    if (! file.exists())
        return juce::Result::fail ("the file does not exist");

    // A refused file leaves everything as it was: the selection, and whatever the convolver plays.
    juce::String whyNot;
    auto response = ImpulseResponseFile::read (file, &whyNot);
    if (! response)
        return juce::Result::fail (whyNot);

    auto& cabinet = chain.getCabinet();
    // Posted before the flag is set: the other way round, a block with "Custom IR" selected could
    // enter the convolver with no response on its way.
    cabinet.loadImpulseResponse (std::move (response->samples), response->sampleRate);
    cabinet.markCustomIrLoaded();
    {
        const juce::ScopedLock lock (customResponseLock);
        customResponsePath = file.getFullPathName();
    }

    // State restoring also loads through here and afterwards puts its own cabinet choice back.
    setCabinetIndex (ParameterTable::customIrCabinetIndex);
    return juce::Result::ok();
}

juce::String VirtualAmplifierProcessor::getCustomImpulseResponsePath() const
{
    const juce::ScopedLock lock (customResponseLock);
    return customResponsePath;
}

void VirtualAmplifierProcessor::resetAllParameters()
{
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // The loaded response and its path survive the reset, so "Custom IR" can be selected again.
    setCabinetIndex (0);
}

void VirtualAmplifierProcessor::resetReverb()
{
    auto setToDefault = [this] (const char* id, bool off)
    {
        // Both values are on the normalised 0 to 1 scale; `off` gives 0 whatever the table's
        // default.
        if (auto* p = parameterState.getParameter (id))
            p->setValueNotifyingHost (off ? 0.0f : p->getDefaultValue());
    };

    setToDefault (ParamIDs::pedReverbOn, true);
    setToDefault (ParamIDs::reverbMix, false);
    setToDefault (ParamIDs::reverbSize, false);
    setToDefault (ParamIDs::reverbDamping, false);

    // prepareToPlay sets isPrepared before its pending reset, so that one requests the clearing
    // too.
    if (isPrepared)
        reverbClearRequested = true;
}
