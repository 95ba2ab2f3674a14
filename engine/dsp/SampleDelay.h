/*
 * Delays by swapping each sample with one in a ring as long as the delay, so what comes out went
 * in one full lap earlier. With a delay of 3, a cleared ring turns 1 2 3 4 5 into 0 0 0 1 2.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// A whole number of samples of pure delay per channel, in place.
class SampleDelay
{
public:
    // Allocates: call off the audio thread.
    void prepare (int numChannels, int delaySamples)
    {
        length = juce::jmax (0, delaySamples);
        history.assign ((size_t) juce::jmax (0, numChannels), std::vector<float> ((size_t) length, 0.0f));
        position = 0;
    }

    void reset() noexcept
    {
        for (auto& line : history)
            std::fill (line.begin(), line.end(), 0.0f);
        position = 0;
    }

    int getDelay() const noexcept { return length; }

    // Channels beyond the prepared ones are left alone.
    void process (juce::dsp::AudioBlock<float> block) noexcept
    {
        // An empty ring has no element to swap with.
        if (length == 0)
            return;

        const auto numChannels = juce::jmin (block.getNumChannels(), history.size());
        const auto numSamples = block.getNumSamples();
        int end = position;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer (ch);
            float* line = history[ch].data();
            // Each channel starts from the same position, which is stored only after the last one;
            // with no channels it stays put.
            int p = position;

            for (size_t i = 0; i < numSamples; ++i)
            {
                std::swap (x[i], line[p]);
                if (++p == length)
                    p = 0;
            }
            end = p;
        }

        position = end;
    }

private:
    std::vector<std::vector<float>> history;
    int length = 0, position = 0;
};
