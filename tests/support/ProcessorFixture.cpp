/*
 * Drives the processor as a host would, through its parameter tree and processBlock, and measures
 * the resulting buffers.
 */
#include "ProcessorFixture.h"

namespace testing_support
{
void prepare (VirtualAmplifierProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void setParam (VirtualAmplifierProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    // ASSERT_NE returns from this function only; after an unknown ID the calling test records the
    // failure and carries on.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float getParam (VirtualAmplifierProcessor& processor, const char* id)
{
    auto* value = processor.parameterState.getRawParameterValue (id);
    // NaN equals nothing, so a comparison for equality with an unknown ID's value fails.
    return value != nullptr ? value->load() : std::numeric_limits<float>::quiet_NaN();
}

void processInBlocks (VirtualAmplifierProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488.
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The view refers to the buffer's own samples, so the output replaces the input in place.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    float p = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        p = juce::jmax (p, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return p;
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return buffer.getRMSLevel (channel, start, numSamples);
}

} // namespace testing_support
