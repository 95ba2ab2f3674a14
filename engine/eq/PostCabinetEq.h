#pragma once

#include "../dsp/StereoFilters.h"

#include <array>

// Ten peaking bands after the cabinet, left out entirely while flat.
class PostCabinetEq
{
public:
    static constexpr int numBands = 10;

    struct Params
    {
        std::array<float, numBands> gainsDb {};
    };

    static constexpr std::array<float, numBands> centreFrequencies {
        31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f
    };
    static constexpr double bandQ = 2.0;
    // Bands are kept below 45 % of the sample rate, where a peak filter still has room.
    static constexpr float highestCentreShareOfRate = 0.45f;
    // Smaller moves than this keep the current coefficients.
    static constexpr float redesignStepDb = 0.01f;
    // Every band within this of 0 dB counts as flat: the EQ is then skipped.
    static constexpr float flatWithinDb = 0.05f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    bool isActive() const noexcept;
    // The gains the filters were last designed with.
    const std::array<float, numBands>& getDesignedGainsDb() const noexcept { return designedGainsDb; }

private:
    double sampleRate = 0.0;
    bool designed = false;
    std::array<float, numBands> designedGainsDb {};
    std::array<StereoFilters::Biquad, numBands> filters; // lane 0 filters channel 0, lane 1 channel 1
};
