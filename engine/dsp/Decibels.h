#pragma once

#include <cmath>

namespace Decibels
{
    // The linear gain of a level in dB; -100 dB and below is silence, as the framework has it.
    // Divides by 20 rather than multiplying by 0.05 (which is not exact in float), so that
    // every stage rounds as it always has.
    inline float toGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
    }
}
