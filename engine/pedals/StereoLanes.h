#pragma once

#include "../dsp/StereoFilters.h"

#include <algorithm>
#include <array>

// Runs `perSample` over a block's first two channels (one vector lane each), then flushes the
// filters' states as the framework's filters do after every block. A mono block leaves the
// right-hand states alone.
template <typename PerSample>
void processInStereoLanes (juce::dsp::AudioBlock<float> block, PerSample&& perSample,
                           std::initializer_list<StereoFilters::TptFilter*> filters) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) 2);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    std::array<StereoFilters::TptFilter, 2> before;
    jassert (filters.size() <= before.size());
    if (right == nullptr)
        std::transform (filters.begin(), filters.end(), before.begin(), [] (auto* f) { return *f; });

    for (int i = 0; i < numSamples; ++i)
        StereoFilters::scatter (perSample (StereoFilters::gather (left, right, i)), left, right, i);

    size_t index = 0;
    for (auto* filter : filters)
        StereoFilters::endBlock (*filter, before[index++], right == nullptr);
}

// Calls `run (left, right, n)` over a block's first two channels in pieces of at most `chunk`
// samples (the size of the caller's scratch buffers); `right` is null for a mono block.
template <typename Run>
void forEachStereoChunk (juce::dsp::AudioBlock<float> block, int chunk, Run&& run) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) 2);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0 || chunk <= 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    for (int start = 0; start < numSamples; start += chunk)
        run (left + start, right != nullptr ? right + start : nullptr, juce::jmin (chunk, numSamples - start));
}
