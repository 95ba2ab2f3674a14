#pragma once

#include "../gate/NoiseGate.h"
#include "../limiter/InputLimiter.h"
#include "../sag/InputSag.h"

// Gate, sag and limiter, frame by frame in one loop: each frame passes all three before the
// next, as if each had run on the whole block in turn.
namespace InputStages
{
    void process (NoiseGate& gate, InputSag& sag, InputLimiter& limiter, juce::dsp::AudioBlock<float> block) noexcept;
}
