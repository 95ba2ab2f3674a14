#pragma once

#include "../dsp/StereoFilters.h"

#include <array>

// The built-in cabinet voicing: high-pass, four peaking filters, two equal low-passes, in
// series. The same arithmetic as a juce::dsp::ProcessorChain of StateVariableTPTFilter and
// IIR::Filter (order 2) elements, as one loop over the block with both channels in the lanes.
// The filters' types are fixed (a high-pass, then low-passes) and the loop is built for them.
class VoicingFilters
{
public:
    static constexpr size_t maxChannels = 2;

    VoicingFilters() noexcept;

    StereoFilters::TptFilter highPass;
    std::array<StereoFilters::Biquad, 4> peaks;
    StereoFilters::TptFilter lowPass1, lowPass2;

    // Prepares the high-pass, resets the peaks, prepares the low-passes, in that order.
    void prepare (double sampleRate) noexcept
    {
        highPass.prepare (sampleRate);
        for (auto& peak : peaks)
            peak.reset();
        lowPass1.prepare (sampleRate);
        lowPass2.prepare (sampleRate);
    }

    void reset() noexcept
    {
        for (auto* f : { &highPass, &lowPass1, &lowPass2 })
            f->reset();
        for (auto& peak : peaks)
            peak.reset();
    }

    // Normalises and sets the coefficients {b0, b1, b2, a0, a1, a2} of peak `index`, dividing
    // as juce::dsp::IIR::Coefficients does.
    void setPeakCoefficients (size_t index, const std::array<float, 6>& c) noexcept
    {
        const float a0Inv = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        const float normalised[] { c[0] * a0Inv, c[1] * a0Inv, c[2] * a0Inv, c[4] * a0Inv, c[5] * a0Inv };
        peaks[index].setCoefficients (normalised);
    }

    // In place on the first two channels; a mono block leaves the right channel's states alone.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // Biquads in series after the voicing (the tone stack), as StereoFilters::processSeries
    // runs them.
    using Followers = std::array<StereoFilters::Biquad, 4>;

    // process() and then `after` on the same block, in one pass: the voicing's filters are
    // waiting on their recursions for most of each sample, time in which the others fit.
    void processThen (juce::dsp::AudioBlock<float> block, Followers& after) noexcept;

private:
    void run (juce::dsp::AudioBlock<float> block, Followers* after) noexcept;

    // States snapped to zero; after a mono block the right lanes as they were `before`.
    void endBlock (const VoicingFilters& before, bool mono) noexcept;
};
