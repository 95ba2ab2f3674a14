#pragma once

#include "../../dsp/StereoDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A chorus: a sine LFO sweeps the delay of a short line with a touch of feedback, mixed with
// the dry signal. Its samples are those of juce::dsp::Chorus<float> given the same settings:
// the same LFO, the same 50 ms ramps on the LFO rate, depth, feedback and mix, the same line.
// The LFO and the ramps are worked out for the block first; then both channels run through
// the line in the lanes of one vector. Only the first two channels of a block are processed;
// a mono block leaves the right channel's line, feedback and ramp as they were.
class ChorusPedal
{
public:
    struct Params
    {
        float rateHz = 1.27f;
        float depth = 0.5f;          // 0..1
        float centreDelayMs = 12.0f;
        float feedback = 0.05f;
        float mix = 0.35f;           // wet share, 0..1
    };

    static constexpr float sweepMs = 20.0f;           // delay swing at full depth, either way
    static constexpr float depthScale = 0.5f;
    static constexpr float longestCentreDelayMs = 100.0f;
    static constexpr double rampSeconds = 0.05;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // One block's worth of per-sample values, worked out before the audio runs.
    struct Ramps
    {
        std::vector<float> delay, dry, wet;
        std::array<std::vector<float>, 2> feedback;
    };

private:
    void applySettings() noexcept;
    void updateTargets() noexcept;
    void computeDelays (int numSamples) noexcept;

    Params params;

    // The settings in force; the framework's defaults until the pedal first plays.
    float rateHz = 1.0f, depth = 0.25f, centreDelayMs = 7.0f, feedback = 0.0f, mix = 0.5f;

    double sampleRate = 44100.0;
    float lfoSampleRate = 48000.0f; // the LFO counts in float
    float lfoPhase = 0.0f;
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Smoother lfoFrequency { 440.0f }, lfoDepth, dryGain, wetGain;
    std::array<Smoother, 2> feedbackGain;

    StereoDelayLine line;
    SimdMath::Vec lastOutput {};
    Ramps ramps;
};
