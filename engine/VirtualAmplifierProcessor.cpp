#include "VirtualAmplifierProcessor.h"

#include "cabinet/ImpulseResponseFile.h"

VirtualAmplifierProcessor::RawParameters::RawParameters (juce::AudioProcessorValueTreeState& state)
{
    auto get = [&state] (const char* id)
    {
        auto* p = state.getRawParameterValue (id);
        jassert (p != nullptr);
        return p;
    };

    input = get (ParamIDs::input);       output = get (ParamIDs::output);     drive = get (ParamIDs::drive);
    bass = get (ParamIDs::bass);         mid = get (ParamIDs::mid);           treble = get (ParamIDs::treble);
    presence = get (ParamIDs::presence); master = get (ParamIDs::master);     gate = get (ParamIDs::gate);
    power = get (ParamIDs::power);       clean = get (ParamIDs::clean);       cabinet = get (ParamIDs::cabinet);
    reverbMix = get (ParamIDs::reverbMix);
    reverbSize = get (ParamIDs::reverbSize);
    reverbDamping = get (ParamIDs::reverbDamping);
    pedCompOn = get (ParamIDs::pedCompOn);
    pedCompAmount = get (ParamIDs::pedCompAmount);
    pedCompSustain = get (ParamIDs::pedCompSustain);
    pedBoostOn = get (ParamIDs::pedBoostOn);
    pedBoostDrive = get (ParamIDs::pedBoostDrive);
    pedBoostTone = get (ParamIDs::pedBoostTone);
    pedDistOn = get (ParamIDs::pedDistOn);
    pedDistDrive = get (ParamIDs::pedDistDrive);
    pedDistTone = get (ParamIDs::pedDistTone);
    pedDistLevel = get (ParamIDs::pedDistLevel);
    pedChorusOn = get (ParamIDs::pedChorusOn);
    pedChorusRate = get (ParamIDs::pedChorusRate);
    pedChorusDepth = get (ParamIDs::pedChorusDepth);
    pedChorusMix = get (ParamIDs::pedChorusMix);
    pedDelayOn = get (ParamIDs::pedDelayOn);
    pedDelayTime = get (ParamIDs::pedDelayTime);
    pedDelayFeedback = get (ParamIDs::pedDelayFeedback);
    pedDelayMix = get (ParamIDs::pedDelayMix);
    pedReverbOn = get (ParamIDs::pedReverbOn);

    for (size_t band = 0; band < eqBands.size(); ++band)
        eqBands[band] = get (ParamIDs::eqBands[band]);
}

VirtualAmplifierProcessor::VirtualAmplifierProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, "Parameters", ParameterTable::createLayout()),
      raw (parameterState)
{
    masterGain.setGainLinear (0.0f);
    masterGain.setRampDurationSeconds (0.0);
    outputGain.setGainLinear (0.0f);
    outputGain.setRampDurationSeconds (0.0);
    pedalLevelCompensation.setGainLinear (0.0f);
}

VirtualAmplifierProcessor::~VirtualAmplifierProcessor()
{
    delete offeredImpulseResponse.exchange (nullptr);
    collectTakenImpulseResponses();
}

bool VirtualAmplifierProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

int VirtualAmplifierProcessor::getCabinetIndex() const
{
    return currentCabinetIndex();
}

void VirtualAmplifierProcessor::setCabinetIndex (int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterState.getParameter (ParamIDs::cabinet)))
        *choice = juce::jmin (juce::jmax (index, 0), choice->choices.size() - 1);
}

void VirtualAmplifierProcessor::loadCustomImpulseResponse (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    // A file without usable audio still selects "Custom IR"; the convolver keeps playing
    // what it had (its one-sample pass-through before the first good file).
    collectTakenImpulseResponses();
    if (auto response = ImpulseResponseFile::read (file))
    {
        auto* offer = new OfferedImpulseResponse { std::move (response->samples), response->sampleRate };
        delete offeredImpulseResponse.exchange (offer); // one the audio thread never took
        ++impulseResponsesAccepted;
    }
    customIrLoaded = true;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterState.getParameter (ParamIDs::cabinet)))
        *choice = juce::jmin (ParameterTable::customIrCabinetIndex, choice->choices.size() - 1);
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
