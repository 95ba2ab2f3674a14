// Preparation, release and the saved state.
#include "VirtualAmplifierProcessor.h"

#include "StateBlock.h"

void VirtualAmplifierProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Some hosts forget to announce the rate before preparing; the per-block updates read it.
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    const auto blockSize = (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto numChannels = (juce::uint32) juce::jmax (1, getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { sampleRate, blockSize, numChannels };

    oversampler = std::make_unique<HalfBandOversampler> ((size_t) numChannels, (size_t) blockSize);

    auto spec4x = spec;
    spec4x.sampleRate = sampleRate * (double) oversampler->getOversamplingFactor();

    preampChain.prepare (spec4x);
    cabinetConvolution.prepare (spec);
    masterGain.prepare (spec);

    reverbUnit.prepare (spec);
    reverbUnit.reset();
    reverbClearRequested = false;

    isPrepared = true;
    if (reverbResetPending)
    {
        resetReverb();
        reverbResetPending = false;
    }

    outputGain.prepare (spec);
    preparedSampleRate = sampleRate;
    preparePedals (spec);
    setPreampFilters();
    prepareCabinet (spec);

    eqAppliedGains.fill (1000000.0f);
    eqReady = false;
    updateEqFilters (sampleRate);

    preparedBlockSize = (int) blockSize;
    preparedChannels = (int) numChannels;

    updateParameters();

    // Plug-in hosts compensate the oversampler's delay; the standalone app plays as it is.
    setLatencySamples (wrapperType == wrapperType_Standalone
                           ? 0 : juce::roundToInt (oversampler->getLatencyInSamples()));
}

void VirtualAmplifierProcessor::releaseResources()
{
    isPrepared = false;
}

void VirtualAmplifierProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VirtualAmplifierProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = StateBlock::parse (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    // A value that is not a finite number would reach the audio thread as NaN: keep the
    // parameter's current value instead.
    for (auto* param : xml->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        const auto text = param->getStringAttribute ("value").trim();
        const double value = text.getDoubleValue();

        if (param->hasAttribute ("value") && ! std::isfinite (value))
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameterState.getParameter (id)))
                param->setAttribute ("value", (double) p->convertFrom0to1 (p->getValue()));
    }

    parameterState.replaceState (juce::ValueTree::fromXml (*xml));
}
