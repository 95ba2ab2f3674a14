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

    // Designs every band for the gains it is prepared with.
    void prepare (const juce::dsp::ProcessSpec& spec, const Params& current) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept { updateEqFilters (newParams, sampleRate); }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // Redesigns all ten bands when one has moved by more than redesignStepDb since the last
    // design, or when none was made yet. Filter states are kept; nothing at a rate of 0.
    void updateEqFilters (const Params& gains, double rate) noexcept;

    bool isActive() const noexcept;
    // The gains the filters were last designed with.
    const std::array<float, numBands>& getAppliedGainsDb() const noexcept { return eqAppliedGains; }

    // The lane of eqFilters that filters each channel: the left bank and the right bank.
    static constexpr size_t eqFiltersLeft = 0, eqFiltersRight = 1;

private:
    double sampleRate = 0.0;
    bool eqReady = false; // whether eqFilters hold coefficients
    std::array<float, numBands> eqAppliedGains {};
    std::array<StereoFilters::Biquad, numBands> eqFilters; // lanes eqFiltersLeft and eqFiltersRight
};
