#pragma once

#include <juce_dsp/juce_dsp.h>

// Two feedback-comb delay lines, one per channel (no ping-pong, no filtering in the loop).
class DelayPedal
{
public:
    struct Params
    {
        double timeMs = 270.0;
        float feedback = 0.225f; // share of the echo fed back
        float mix = 0.3f;        // wet share, 0..1
    };

    static constexpr double longestTimeSeconds = 1.0;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    double sampleRate = 44100.0;
    juce::dsp::DelayLine<float> left { 192000 }, right { 192000 };
};
