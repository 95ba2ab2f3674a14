#pragma once

#include "SimdMath.h"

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

    // The pedal shapers on four samples at once, with SimdMath's tanh.
    inline SimdMath::Vec boost (SimdMath::Vec u) noexcept
    {
        return 0.85f * SimdMath::tanh (u + 0.15f * u * u);
    }

    // For u >= 0 the larger of 1.4 u and 1.1 u is 1.4 u, below 0 it is 1.1 u; the larger of t
    // and 0.95 t then keeps t for the positive half and takes 0.95 t for the negative one.
    inline SimdMath::Vec distortion (SimdMath::Vec u) noexcept
    {
        const SimdMath::Vec t = SimdMath::tanh (SimdMath::max (1.4f * u, 1.1f * u));
        return SimdMath::max (t, 0.95f * t);
    }
}
