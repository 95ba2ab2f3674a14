#pragma once

#include "../dsp/StereoFilters.h"

#include <array>

// Bass, mid, treble and presence as four biquads in series (low shelf, peak, two high shelves),
// on the first two channels.
class ToneStack
{
public:
    struct Band
    {
        float frequencyHz = 1000.0f;
        float gain = 1.0f; // linear: the shelf's or the peak's gain factor

        bool operator== (const Band& other) const noexcept
        {
            return frequencyHz == other.frequencyHz && gain == other.gain;
        }
    };

    struct Params
    {
        Band bass, mid, treble, presence;

        bool operator== (const Params& o) const noexcept
        {
            return bass == o.bass && mid == o.mid && treble == o.treble && presence == o.presence;
        }
    };

    static constexpr float bassQ = 0.707f;
    static constexpr float midQ = 0.5f;
    static constexpr float trebleQ = 0.6f;
    static constexpr float presenceQ = 0.6f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // The four biquads, for a stage before this one that runs them in its own pass over the
    // block instead of process(); null until designed (process() then passes the block through).
    std::array<StereoFilters::Biquad, 4>* designedFilters() noexcept { return designed ? &filters : nullptr; }

private:
    void design() noexcept;

    double sampleRate = 0.0;
    Params params;
    bool hasParams = false, designed = false;
    std::array<StereoFilters::Biquad, 4> filters; // lane 0 filters channel 0, lane 1 channel 1
};
