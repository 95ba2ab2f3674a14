#pragma once

#include <juce_dsp/juce_dsp.h>

// Pulls the level back as the drive rises, so that the master sets the loudness rather than
// the drive.
class DriveCompensation
{
public:
    struct Params
    {
        float gain = 1.0f; // linear
    };

    void prepare (const juce::dsp::ProcessSpec&) noexcept {}
    void reset() noexcept {}
    void setParameters (const Params& newParams) noexcept { params = newParams; }
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
};
