#pragma once

#include "../StereoFilters.h"

#include <array>

// The built-in cabinet voicing: high-pass, four peaking filters, two equal low-passes, in
// series. The same arithmetic as a juce::dsp::ProcessorChain of StateVariableTPTFilter and
// IIR::Filter (order 2) elements, as one loop over the block with both channels in the lanes.
class CabinetChain
{
public:
    static constexpr size_t maxChannels = 2;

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
    void process (juce::dsp::AudioBlock<float> block) noexcept
    {
        const auto numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
        const auto numSamples = (int) block.getNumSamples();
        if (numChannels == 0 || numSamples == 0)
            return;

        float* left = block.getChannelPointer (0);
        float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
        const CabinetChain before = right == nullptr ? *this : CabinetChain();

        for (int i = 0; i < numSamples; ++i)
        {
            auto v = highPass.processSample (StereoFilters::gather (left, right, i));
            v = peaks[0].processSample (v);
            v = peaks[1].processSample (v);
            v = peaks[2].processSample (v);
            v = peaks[3].processSample (v);
            v = lowPass1.processSample (v);
            v = lowPass2.processSample (v);
            StereoFilters::scatter (v, left, right, i);
        }

        for (auto* f : { &highPass, &lowPass1, &lowPass2 })
            f->snapToZero();
        for (auto& peak : peaks)
            peak.snapToZero();

        if (right == nullptr)
        {
            highPass.keepRightState (before.highPass);
            lowPass1.keepRightState (before.lowPass1);
            lowPass2.keepRightState (before.lowPass2);
            for (size_t p = 0; p < peaks.size(); ++p)
                peaks[p].keepRightState (before.peaks[p]);
        }
    }
};
