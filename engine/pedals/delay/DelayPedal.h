#pragma once

#include <juce_dsp/juce_dsp.h>

// Two feedback-comb delay lines, one per channel (no ping-pong, no filtering in the loop): the
// framework's delay lines, one pop and one push per sample. Only the first two channels of a
// block are processed; a mono block leaves the right line as it was.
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
    double preparedSampleRate = 44100.0; // turns the time into samples
    bool prepared = false;               // the lines hold no samples before that
    juce::dsp::DelayLine<float> left, right;
};
