#pragma once

#include <cmath>

namespace OnePole
{
    // The per-sample coefficient of a one-pole smoother that covers 63 % of a step in `seconds`.
    inline float coefficient (float sampleRate, float seconds) noexcept
    {
        return 1.0f - std::exp (-1.0f / (sampleRate * seconds));
    }
}
