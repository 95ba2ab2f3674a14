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

    // The tree handed over holds one numeric "value" per known parameter. Taken as it came, a
    // child with a repeated or garbled attribute left the tree and the parameter disagreeing,
    // so the next save wrote a value the rig was not playing. A value that is not a finite
    // number keeps the parameter's current value; a child without one still means the default.
    juce::ValueTree tree (parameterState.state.getType());

    for (auto* param : xml->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameterState.getParameter (id));
        if (parameter == nullptr || tree.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child (param->getTagName());
        child.setProperty ("id", id, nullptr);

        if (param->hasAttribute ("value"))
        {
            double value = param->getStringAttribute ("value").trim().getDoubleValue();
            if (! std::isfinite (value))
                value = parameter->convertFrom0to1 (parameter->getValue());
            child.setProperty ("value", value, nullptr);
        }
        tree.appendChild (child, nullptr);
    }

    parameterState.replaceState (tree);
}
