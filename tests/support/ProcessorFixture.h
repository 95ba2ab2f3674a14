#pragma once

#include "TestSignals.h"
#include "ThreadActivity.h"
#include "VirtualAmplifierProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Helpers shared by the engine, editor and reliability tests.
namespace testing_support
{
    // Prepares the processor the way a host does: rate details first, then prepareToPlay.
    void prepare (VirtualAmplifierProcessor& processor, double sampleRate, int blockSize);

    // Sets a parameter by ID in its own units (dB, knob position, 0/1, choice index).
    void setParam (VirtualAmplifierProcessor& processor, const char* id, float value);
    float getParam (VirtualAmplifierProcessor& processor, const char* id);

    // Processes `buffer` through processBlock in blocks of `blockSize`.
    void processInBlocks (VirtualAmplifierProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);


    float peak (const juce::AudioBuffer<float>& buffer);
    float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples);
}
