#pragma once

#include <cmath>

// The preamp's three shapers. shaperExp and shaperHard treat the two half-waves differently,
// which is where the even harmonics of the preamp come from.
namespace Waveshapers
{
    inline float soft (float x) noexcept
    {
        return std::tanh (x + 0.1f * x * x);
    }

    inline float exponential (float x) noexcept
    {
        const float a = 2.0f * x;
        return a > 0.0f ? 1.0f - std::exp (-a) : std::exp (a) - 1.0f;
    }

    inline float hard (float x) noexcept
    {
        const float y = 2.5f * x;
        return y > 0.0f ? std::tanh (y) : 1.1f * std::tanh (0.8f * y);
    }

    // Pedal shapers.
    inline float boost (float u) noexcept
    {
        return 0.85f * std::tanh (u + 0.15f * u * u);
    }

    inline float distortion (float u) noexcept
    {
        return u >= 0.0f ? std::tanh (1.4f * u) : 0.95f * std::tanh (1.1f * u);
    }
}
