#pragma once

#include "StereoReverb.h"

// A room after the master volume, while switched on and turned up.
class RoomReverb
{
public:
    struct Params
    {
        bool active = false;
        float roomSize = 0.0f;  // 0..1
        float damping = 0.0f;   // 0..1
        float wetLevel = 0.0f;
        float dryLevel = 1.0f;
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept { reverbUnit.reset(); }
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    bool active = false;
    StereoReverb reverbUnit;
};
