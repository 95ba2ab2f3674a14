#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// 4x up- and down-sampling in two half-band FIR stages. It computes exactly what
// juce::dsp::Oversampling computes with two half-band equiripple FIR stages, maximum quality and
// integer latency off (same coefficients, same sums in the same order, same 59.5-sample latency),
// but as block convolutions over contiguous history that the compiler vectorises, instead of
// one sample at a time with a shifting delay line.
class HalfBandOversampler
{
public:
    static constexpr int numStages = 2;
    static constexpr size_t factor = 4;

    // Allocates; call at preparation time.
    HalfBandOversampler (size_t numChannels, size_t maximumBlockSize);

    void reset() noexcept;

    size_t getOversamplingFactor() const noexcept { return factor; }
    float getLatencyInSamples() const noexcept { return latency; }
    size_t getNumChannels() const noexcept { return numChannels; }

    // Upsamples `input` (at most the prepared size and channels); the result lives in this
    // object until the next call and may be processed in place.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Downsamples the block returned by the last processSamplesUp into `output`.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // The half-band filters' coefficients as juce::dsp::Oversampling designs them:
    // stage 0 (base rate <-> 2x) and stage 1 (2x <-> 4x), upsampling and downsampling.
    static std::vector<float> designCoefficients (int stage, bool upsampling);

private:
    // Zero-stuffing interpolator: 2 * x through the half-band filter of order 2 * half.
    struct UpStage
    {
        void prepare (std::vector<float> coefficients, size_t channels, size_t maxInput);
        void reset() noexcept;
        void process (const float* in, float* out, size_t numIn, size_t channel) noexcept;

        std::vector<float> fir;
        size_t half = 0;                          // order / 2 (odd)
        std::vector<std::vector<float>> history;  // per channel: half previous inputs (doubled), then the block
        std::vector<float> even;
    };

    // Decimator: even and odd phases of the input through the half-band filter.
    struct DownStage
    {
        void prepare (std::vector<float> coefficients, size_t channels, size_t maxOutput);
        void reset() noexcept;
        void process (const float* in, float* out, size_t numOut, size_t channel) noexcept;

        std::vector<float> fir;
        size_t half = 0;
        std::vector<std::vector<float>> evenHistory, oddHistory;
    };

    size_t numChannels, maxBlockSize;
    float latency = 0.0f;
    UpStage up[numStages];
    DownStage down[numStages];
    juce::AudioBuffer<float> twice, fourTimes;
};
