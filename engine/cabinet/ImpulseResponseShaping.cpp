/*
 * Prepares an impulse response for convolution in four separate steps: channel choice, trimming,
 * resampling and level. The first three return new buffers and leave their input untouched, while
 * normalise works in place. It measures the samples it is given, so resampling afterwards would
 * change the energy it has set.
 */
#include "ImpulseResponseShaping.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace ImpulseResponseShaping
{
juce::AudioBuffer<float> fitChannels (const juce::AudioBuffer<float>& response, bool stereo)
{
    const auto numChannels = juce::jmin (response.getNumChannels(), stereo ? 2 : 1);
    const auto numSamples = response.getNumSamples();

    juce::AudioBuffer<float> result (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        result.copyFrom (channel, 0, response.getReadPointer (channel), numSamples);

    // A single tap of 1 passes the input through, and later steps then have at least one sample to
    // work on.
    if (result.getNumSamples() == 0 || result.getNumChannels() == 0)
    {
        result.setSize (1, 1);
        result.setSample (0, 0, 1.0f);
    }
    return result;
}

juce::AudioBuffer<float> trim (const juce::AudioBuffer<float>& response)
{
    const auto threshold = juce::Decibels::decibelsToGain (-80.0f);
    const auto numChannels = response.getNumChannels();
    const auto numSamples = response.getNumSamples();

    // Both counts start at the full length and take the minimum over the channels, so that all
    // channels are cut at the same places and stay in step. With 3 quiet samples ahead on the left
    // and 5 on the right, 3 are dropped.
    std::ptrdiff_t leading = numSamples, trailing = numSamples;
    const auto audible = [threshold] (float sample) { return std::abs (sample) >= threshold; };

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* begin = response.getReadPointer (channel);
        const auto* end = begin + numSamples;
        leading = juce::jmin (leading, std::distance (begin, std::find_if (begin, end, audible)));
        trailing = juce::jmin (trailing, std::distance (std::make_reverse_iterator (end),
                                                        std::find_if (std::make_reverse_iterator (end),
                                                                      std::make_reverse_iterator (begin), audible)));
    }

    // A count still at the full length means no channel has an audible sample; the subtraction
    // below would then go negative.
    if (leading == numSamples)
    {
        juce::AudioBuffer<float> silent (numChannels, 1);
        silent.clear();
        return silent;
    }

    juce::AudioBuffer<float> result (numChannels, juce::jmax (1, numSamples - (int) (leading + trailing)));
    for (int channel = 0; channel < numChannels; ++channel)
        result.copyFrom (channel, 0, response.getReadPointer (channel, (int) leading), result.getNumSamples());
    return result;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double responseRate, double playingRate)
{
    if (responseRate == playingRate)
        return response;

    // Source samples read per output sample: 96 kHz to 48 kHz gives 2, so 1000 samples become 500.
    const auto readingStep = responseRate / playingRate;

    // The memory source is told not to copy, so this writable copy must outlive the resampler.
    juce::AudioBuffer<float> source = response;
    juce::MemoryAudioSource memorySource (source, false);
    juce::ResamplingAudioSource resampler (&memorySource, false, response.getNumChannels());

    const auto length = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / readingStep));
    resampler.setResamplingRatio (readingStep);
    resampler.prepareToPlay (length, responseRate);

    juce::AudioBuffer<float> result (response.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    return result;
}

void normalise (juce::AudioBuffer<float>& response)
{
    const auto numChannels = response.getNumChannels();
    const auto numSamples = response.getNumSamples();
    auto* const* channels = response.getArrayOfWritePointers();

    // Summed in float, in order, as the framework does: the same factor to the last bit.
    float largestEnergy = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        largestEnergy = juce::jmax (largestEnergy, std::accumulate (channels[channel], channels[channel] + numSamples, 0.0f,
                                                                    [] (float sum, float sample) { return sum + sample * sample; }));

    // One factor for all channels keeps their balance. An energy of 4 gives 0.125 / 2 = 0.0625;
    // below 1e-8 the level is left alone, which also avoids dividing by zero.
    const float factor = largestEnergy < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (largestEnergy);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (channels[channel], factor, numSamples);
}
} // namespace ImpulseResponseShaping
