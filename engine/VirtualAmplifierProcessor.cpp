// Construction, buses and the message-thread operations the editor uses.
#include "VirtualAmplifierProcessor.h"

#include "cabinet/ImpulseResponseFile.h"

VirtualAmplifierProcessor::VirtualAmplifierProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, "Parameters", ParameterTable::createLayout())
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
    return std::isfinite (value) ? (int) value : 0;
}

void VirtualAmplifierProcessor::setCabinetIndex (int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterState.getParameter (ParamIDs::cabinet)))
        *choice = juce::jmin (juce::jmax (index, 0), choice->choices.size() - 1);
}

bool VirtualAmplifierProcessor::loadCustomImpulseResponse (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    // A file without usable audio still selects "Custom IR"; the convolver keeps playing
    // what it had (its one-sample pass-through before the first good file).
    auto& cabinet = chain.getCabinet();
    auto response = ImpulseResponseFile::read (file);
    if (response)
        cabinet.loadImpulseResponse (std::move (response->samples), response->sampleRate);
    cabinet.markCustomResponseLoaded();

    setCabinetIndex (ParameterTable::customIrCabinetIndex);
    return response.has_value();
}

void VirtualAmplifierProcessor::resetAllParameters()
{
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    setCabinetIndex (0);
}

void VirtualAmplifierProcessor::resetReverb()
{
    auto setToDefault = [this] (const char* id, bool off)
    {
        if (auto* p = parameterState.getParameter (id))
            p->setValueNotifyingHost (off ? 0.0f : p->getDefaultValue());
    };

    setToDefault (ParamIDs::pedReverbOn, true);
    setToDefault (ParamIDs::reverbMix, false);
    setToDefault (ParamIDs::reverbSize, false);
    setToDefault (ParamIDs::reverbDamping, false);

    if (isPrepared)
        reverbClearRequested = true;
}
