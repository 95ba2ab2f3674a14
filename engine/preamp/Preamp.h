#pragma once

#include "HalfBandOversampler.h"
#include "PreampChain.h"

#include <memory>

// The preamp at four times the sample rate: up-sampling, the gain and shaper chain, down-sampling.
class Preamp
{
public:
    struct Params
    {
        float gainDb = 0.0f; // into the first shaper
    };

    // The chain's filters: the coupling high-pass, then a low-pass after each of the first two
    // shapers that tames the harmonics they made.
    static constexpr float highPassHz = 720.0f;
    static constexpr float highPassResonance = 0.707f;
    static constexpr float lowPassAHz = 6500.0f;
    static constexpr float lowPassBHz = 12000.0f;

    // Allocates the oversampler for the given channels and block size.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept { preampChain.setGainDecibels (newParams.gainDb); }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    bool isPrepared() const noexcept { return oversampler != nullptr; }
    // The oversampler's delay in samples at the base rate (59.5).
    float getLatencyInSamples() const noexcept { return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f; }
    float getGainLinear() const noexcept { return preampChain.getGainLinear(); }

    // Sets up a chain's filters as the preamp plays them, at the chain's prepared rate.
    static void configureFilters (PreampChain& chain) noexcept;

private:
    std::unique_ptr<HalfBandOversampler> oversampler;
    PreampChain preampChain;
};
