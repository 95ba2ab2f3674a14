#pragma once

#include <juce_dsp/juce_dsp.h>

// One gain over a whole block: unity leaves it alone, zero clears it.
inline void applyBlockGain (juce::dsp::AudioBlock<float> block, float gain) noexcept
{
    if (gain == 1.0f)
        return;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        const auto numSamples = (int) block.getNumSamples();

        if (gain == 0.0f)
            juce::FloatVectorOperations::clear (samples, numSamples);
        else
            juce::FloatVectorOperations::multiply (samples, gain, numSamples);
    }
}
