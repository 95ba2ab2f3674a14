#pragma once

#include "../../dsp/StereoDelayLine.h"

#include <juce_dsp/juce_dsp.h>

// Two feedback-comb delay lines, one per channel (no ping-pong, no filtering in the loop).
// Both channels run side by side in one loop; the samples are those of two
// juce::dsp::DelayLine<float> driven with one pop and one push per sample. Only the first two
// channels of a block are processed; a mono block leaves the right line as it was.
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

    // The channel each lane of the line echoes: delayLineLeft is lane 0, delayLineRight lane 1.
    static constexpr size_t delayLineLeft = 0, delayLineRight = 1;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept { delayLines.reset(); }
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    double preparedSampleRate = 44100.0; // turns the time into samples
    StereoDelayLine delayLines; // delayLineLeft and delayLineRight, interleaved
};
