#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The framework's reverb (juce::dsp::Reverb over juce::Reverb: eight combs and four all-passes
// per channel, the same tunings, smoothing and denormal guard), computing the same samples.
// A comb reads what it wrote `size` samples ago, so over a stretch where no line wraps its
// reads are known up front: the sixteen comb recursions then run side by side in vector lanes
// (one lane per comb), and each all-pass, with no recursion shorter than its line, runs
// across samples.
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
    static constexpr int maxChunk = 128; // samples per pass through the stages, on the stack

    struct DelayLine
    {
        void setSize (int size);

        std::vector<float> buffer;
        int index = 0;
    };

    void setSampleRate (double sampleRate);
    void processChunk (float* left, float* right, int numSamples) noexcept;
    void runCombs (int channels, const float* input, const float* damp, const float* feedbackLevel,
                   float* sumLeft, float* sumRight, int numSamples) noexcept;
    void runAllPasses (int channel, float* samples, int numSamples) noexcept;

    std::array<std::array<DelayLine, numCombs>, 2> combs;
    std::array<std::array<DelayLine, numAllPasses>, 2> allPasses;
    std::array<float, 2 * numCombs> combLast {}; // the combs' damping filters, left then right

    // Per-sample values of one chunk.
    struct Scratch
    {
        alignas (16) float input[maxChunk], damp[maxChunk], feedbackLevel[maxChunk];
        alignas (16) float outL[maxChunk], outR[maxChunk], dry[maxChunk], wet1[maxChunk], wet2[maxChunk];
    } scratch;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    float gain = 0.0f;
    Parameters parameters;
};
