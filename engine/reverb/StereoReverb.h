#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The framework's reverb (juce::dsp::Reverb over juce::Reverb: eight combs and four all-passes
// per channel, the same tunings, smoothing and denormal guard), computing the same samples.
// Its delay lines wrap with a comparison where the original divides on every sample of every
// filter, and one loop serves all sixteen combs.
class StereoReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    StereoReverb();

    void prepare (const juce::dsp::ProcessSpec& setup) { setSampleRate (setup.sampleRate); }
    void reset() noexcept;
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // In place on a mono or stereo block; other channel counts pass through.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    static constexpr int numCombs = 8, numAllPasses = 4;

    struct DelayLine
    {
        void setSize (int size);
        void clear() noexcept;

        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f; // the combs' damping filter
    };

    void setSampleRate (double sampleRate);
    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    std::array<std::array<DelayLine, numCombs>, 2> combs;
    std::array<std::array<DelayLine, numAllPasses>, 2> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    float gain = 0.0f;
    Parameters parameters;
};
