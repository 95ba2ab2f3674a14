#pragma once

#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#elif defined (__SSE__)
 #include <xmmintrin.h>
#endif

// Four-lane float vectors (SSE2 on x86-64, NEON on ARM) and the tanh and exp the shapers need,
// written so that one call shapes four samples at once. Their relative error stays below 1e-6
// against the exact functions. The hot loops that use them are built again for the AVX2 and
// AVX-512 instruction sets (KernelVersions.h).

namespace SimdMath
{
    using Vec  = float   __attribute__ ((vector_size (16)));
    using IVec = int32_t __attribute__ ((vector_size (16)));

    constexpr int lanes = 4;

    inline Vec splat (float v) noexcept { return Vec { v, v, v, v }; }

    inline Vec select (IVec mask, Vec a, Vec b) noexcept
    {
        IVec ai, bi;
        std::memcpy (&ai, &a, sizeof (a));
        std::memcpy (&bi, &b, sizeof (b));
        const IVec r = (ai & mask) | (bi & ~mask);
        Vec out;
        std::memcpy (&out, &r, sizeof (out));
        return out;
    }

    // The semantics of the minps/maxps instructions: b when either is NaN. Callers put the
    // constant first so that a NaN argument comes through as NaN.
   #if defined (__SSE__)
    inline Vec min (Vec a, Vec b) noexcept { return (Vec) _mm_min_ps ((__m128) a, (__m128) b); }
    inline Vec max (Vec a, Vec b) noexcept { return (Vec) _mm_max_ps ((__m128) a, (__m128) b); }
   #else
    inline Vec min (Vec a, Vec b) noexcept { return a < b ? a : b; }
    inline Vec max (Vec a, Vec b) noexcept { return a > b ? a : b; }
   #endif

    inline Vec abs (Vec x) noexcept
    {
        IVec xi;
        std::memcpy (&xi, &x, sizeof (x));
        xi &= 0x7fffffff;
        std::memcpy (&x, &xi, sizeof (x));
        return x;
    }

    // Magnitude of `magnitude` with the sign of `sign`.
    inline Vec copySign (Vec magnitude, Vec sign) noexcept
    {
        IVec m, s;
        std::memcpy (&m, &magnitude, sizeof (m));
        std::memcpy (&s, &sign, sizeof (s));
        const IVec r = (m & 0x7fffffff) | (s & (int32_t) 0x80000000);
        Vec out;
        std::memcpy (&out, &r, sizeof (out));
        return out;
    }

    // tanh (x) = x P(x^2) / Q(x^2) on [-9.02, 9.02], a rational fitted for relative error
    // (beyond 9.02 tanh rounds to 1 in float). Gives the numerator and denominator of the
    // clamped argument; Estrin's scheme keeps the chains of dependent operations short.
    inline void tanhRational (Vec x, Vec& numerator, Vec& denominator) noexcept
    {
        x = max (splat (-9.02f), min (splat (9.02f), x));
        const Vec x2 = x * x;
        const Vec x4 = x2 * x2;
        const Vec x8 = x4 * x4;

        // The constant term is 1 so that tiny arguments come back unchanged, as from std::tanh.
        const Vec p = (x2 * 1.291797471e-01f + 1.0f)
                    + x4 * (x2 * 9.255118178e-06f + 2.919413200e-03f)
                    + x8 * (x2 * 1.816193221e-11f + -1.274369676e-08f);
        const Vec q = (x2 * 4.625125783e-01f + 1.0f)
                    + x4 * (x2 * 2.279137667e-04f + 2.375764934e-02f);

        numerator = x * p;
        denominator = q;
    }

    inline Vec tanh (Vec x) noexcept
    {
        Vec numerator, denominator;
        tanhRational (x, numerator, denominator);
        // The fit overshoots 1 by a few ulp near the clamp; tanh never does.
        return max (splat (-1.0f), min (splat (1.0f), numerator / denominator));
    }

    // e^x for x <= 0 (larger arguments are treated as 0, those below -87 as -87). Cody-Waite
    // reduction to |r| <= ln2/2, a degree-5 minimax polynomial, then the exponent set directly.
    inline Vec expNonPositive (Vec x) noexcept
    {
        x = max (splat (-87.0f), min (splat (0.0f), x)); // -87 keeps 2^n a normal number

        // Adding and removing 1.5 * 2^23 rounds to the nearest integer in float arithmetic.
        const Vec roundingConstant = splat (12582912.0f);
        const Vec n = (x * 1.44269504088896341f + roundingConstant) - roundingConstant;
        const Vec r = (x - n * 0.693359375f) - n * -2.12194440e-4f;

        const Vec r2 = r * r;
        const Vec p = (r * 4.1665795894e-2f + 1.6666665459e-1f) * r + 5.0000001201e-1f
                    + r2 * r * ((r * 1.9875691500e-4f + 1.3981999507e-3f) * r + 8.3334519073e-3f);
        const Vec y = p * r2 + r + 1.0f;

        const IVec exponentBits = (__builtin_convertvector (n, IVec) + 127) << 23;
        Vec scale;
        std::memcpy (&scale, &exponentBits, sizeof (scale));
        return y * scale;
    }

    inline Vec load (const float* p) noexcept
    {
        Vec v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store (float* p, Vec v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    // Two floats into lanes 0 and 1 (2 and 3 cleared), and back: one 8-byte move each.
   #if defined (__SSE2__)
    inline Vec loadPair (const float* p) noexcept { return (Vec) _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) p)); }
    inline void storePair (float* p, Vec v) noexcept { _mm_storel_epi64 ((__m128i*) p, _mm_castps_si128 ((__m128) v)); }
   #else
    inline Vec loadPair (const float* p) noexcept { return Vec { p[0], p[1], 0.0f, 0.0f }; }
    inline void storePair (float* p, Vec v) noexcept { p[0] = v[0]; p[1] = v[1]; }
   #endif

    // Scalar conveniences over lane 0.
    inline float tanh (float x) noexcept { return tanh (splat (x))[0]; }
    inline float expNonPositive (float x) noexcept { return expNonPositive (splat (x))[0]; }
}
