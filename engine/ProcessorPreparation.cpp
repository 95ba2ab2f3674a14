// Preparation and release.
#include "ParameterMapping.h"
#include "VirtualAmplifierProcessor.h"

void VirtualAmplifierProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Some hosts forget to announce the rate before preparing.
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    const auto maximumBlockSize = (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto numChannels = (juce::uint32) juce::jmax (1, getTotalNumOutputChannels());

    // The stages are designed for the settings as they are now: a restored "Custom IR" without
    // its response sounds as the last built-in cabinet, not as whatever was chosen before.
    chain.prepare ({ sampleRate, maximumBlockSize, numChannels }, ParameterMapping::map (currentValues()));
    reverbClearRequested = false;

    isPrepared = true;
    if (reverbResetPending)
    {
        resetReverb();
        reverbResetPending = false;
    }

    preparedBlockSize = (int) maximumBlockSize;
    preparedChannels = (int) numChannels;

    updateParameters();

    // Plug-in hosts compensate the oversampler's delay; the standalone app plays as it is.
    const int latency = wrapperType == wrapperType_Standalone ? 0 : juce::roundToInt (chain.getLatencyInSamples());
    setLatencySamples (latency);
    bypassDelay.prepare ((int) numChannels, latency);
    wasBypassed = false;
}

void VirtualAmplifierProcessor::releaseResources()
{
    isPrepared = false;
}
