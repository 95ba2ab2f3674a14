#pragma once

#include <cstdint>
#include <cstring>

#if defined (__x86_64__) && defined (__GNUC__) && ! defined (__clang__)
 #include <immintrin.h> // declares the wide builtins used below
#elif defined (__SSE2__)
 #include <emmintrin.h>
#elif defined (__SSE__)
 #include <xmmintrin.h>
#endif

// Four-lane float vectors (SSE2 on x86-64, NEON on ARM) and the tanh and exp the shapers need,
// written so that one call shapes four samples at once (eight or sixteen in the wide kernels).
// Their relative error stays below 1e-6 against the exact functions. The hot loops that use them
// are built again for the AVX2 and AVX-512 instruction sets (KernelVersions.h).

namespace SimdMath
{
    using Vec  = float   __attribute__ ((vector_size (16)));
    using IVec = int32_t __attribute__ ((vector_size (16)));

    constexpr int lanes = 4;

    inline Vec splat (float v) noexcept { return Vec { v, v, v, v }; }

    // The semantics of the minps/maxps instructions: b when either is NaN. Callers put the
    // constant first so that a NaN argument comes through as NaN.
   #if defined (__SSE__)
    inline Vec min (Vec a, Vec b) noexcept { return (Vec) _mm_min_ps ((__m128) a, (__m128) b); }
    inline Vec max (Vec a, Vec b) noexcept { return (Vec) _mm_max_ps ((__m128) a, (__m128) b); }
   #else
    inline Vec min (Vec a, Vec b) noexcept { return a < b ? a : b; }
    inline Vec max (Vec a, Vec b) noexcept { return a > b ? a : b; }
   #endif

    // Vectors of any width: the AVX2 and AVX-512 builds shape 8 or 16 samples per call with the
    // same operations per lane as the four-lane functions.
    using Vec8  = float __attribute__ ((vector_size (32)));
    using Vec16 = float __attribute__ ((vector_size (64)));

    // Wide values pass only between functions inlined into a kernel built for their width.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wpsabi"
    template <typename V> using MaskOf = decltype (V {} < V {});

    template <typename V>
    __attribute__ ((always_inline)) inline V splatAs (float v) noexcept
    {
        V out;
        for (size_t i = 0; i < sizeof (V) / sizeof (float); ++i)
            out[i] = v;
        return out;
    }

    // minps/maxps semantics, as min and max above, at any width. GCC compiles the generic form to
    // a compare and a blend; the builtins are the one instruction, expanded only inside the
    // kernels built for that width (these functions are always inlined there).
    template <typename V>
    __attribute__ ((always_inline)) inline V min (V a, V b) noexcept
    {
       #if defined (__x86_64__) && defined (__GNUC__) && ! defined (__clang__)
        if constexpr (sizeof (V) == 32) return __builtin_ia32_minps256 (a, b);
        else if constexpr (sizeof (V) == 64) return __builtin_ia32_minps512_mask (a, b, a, (__mmask16) -1, 4);
        else
       #endif
        return a < b ? a : b;
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V max (V a, V b) noexcept
    {
       #if defined (__x86_64__) && defined (__GNUC__) && ! defined (__clang__)
        if constexpr (sizeof (V) == 32) return __builtin_ia32_maxps256 (a, b);
        else if constexpr (sizeof (V) == 64) return __builtin_ia32_maxps512_mask (a, b, a, (__mmask16) -1, 4);
        else
       #endif
        return a > b ? a : b;
    }

    // a where the mask is set, b elsewhere.
    template <typename V>
    __attribute__ ((always_inline)) inline V select (MaskOf<V> mask, V a, V b) noexcept
    {
        MaskOf<V> ai, bi;
        std::memcpy (&ai, &a, sizeof (a));
        std::memcpy (&bi, &b, sizeof (b));
        const MaskOf<V> r = (ai & mask) | (bi & ~mask);
        V out;
        std::memcpy (&out, &r, sizeof (out));
        return out;
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V abs (V x) noexcept
    {
        MaskOf<V> xi;
        std::memcpy (&xi, &x, sizeof (x));
        xi &= 0x7fffffff;
        std::memcpy (&x, &xi, sizeof (x));
        return x;
    }

    // Magnitude of `magnitude` with the sign of `sign`.
    template <typename V>
    __attribute__ ((always_inline)) inline V copySign (V magnitude, V sign) noexcept
    {
        MaskOf<V> m, s;
        std::memcpy (&m, &magnitude, sizeof (m));
        std::memcpy (&s, &sign, sizeof (s));
        const MaskOf<V> r = (m & 0x7fffffff) | (s & (int32_t) 0x80000000);
        V out;
        std::memcpy (&out, &r, sizeof (out));
        return out;
    }

    // tanh (x) = x P(x^2) / Q(x^2) on [-9.02, 9.02], a rational fitted for relative error
    // (beyond 9.02 tanh rounds to 1 in float). Gives the numerator and denominator of the
    // clamped argument; Estrin's scheme keeps the chains of dependent operations short.
    template <typename V>
    __attribute__ ((always_inline)) inline void tanhRational (V x, V& numerator, V& denominator) noexcept
    {
        x = max (splatAs<V> (-9.02f), min (splatAs<V> (9.02f), x));
        const V x2 = x * x;
        const V x4 = x2 * x2;
        const V x8 = x4 * x4;

        // The constant term is 1 so that tiny arguments come back unchanged, as from std::tanh.
        const V p = (x2 * 1.291797471e-01f + 1.0f)
                  + x4 * (x2 * 9.255118178e-06f + 2.919413200e-03f)
                  + x8 * (x2 * 1.816193221e-11f + -1.274369676e-08f);
        const V q = (x2 * 4.625125783e-01f + 1.0f)
                  + x4 * (x2 * 2.279137667e-04f + 2.375764934e-02f);

        numerator = x * p;
        denominator = q;
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V tanh (V x) noexcept
    {
        V numerator, denominator;
        tanhRational (x, numerator, denominator);
        // The fit overshoots 1 by a few ulp near the clamp; tanh never does.
        return max (splatAs<V> (-1.0f), min (splatAs<V> (1.0f), numerator / denominator));
    }

    // e^x for x <= 0 (larger arguments are treated as 0, those below -87 as -87). Cody-Waite
    // reduction to |r| <= ln2/2, a degree-5 minimax polynomial, then the exponent set directly.
    template <typename V>
    __attribute__ ((always_inline)) inline V expNonPositive (V x) noexcept
    {
        x = max (splatAs<V> (-87.0f), min (splatAs<V> (0.0f), x)); // -87 keeps 2^n a normal number

        // Adding and removing 1.5 * 2^23 rounds to the nearest integer in float arithmetic.
        const V roundingConstant = splatAs<V> (12582912.0f);
        const V n = (x * 1.44269504088896341f + roundingConstant) - roundingConstant;
        const V r = (x - n * 0.693359375f) - n * -2.12194440e-4f;

        const V r2 = r * r;
        const V p = (r * 4.1665795894e-2f + 1.6666665459e-1f) * r + 5.0000001201e-1f
                  + r2 * r * ((r * 1.9875691500e-4f + 1.3981999507e-3f) * r + 8.3334519073e-3f);
        const V y = p * r2 + r + 1.0f;

        const MaskOf<V> exponentBits = (__builtin_convertvector (n, MaskOf<V>) + 127) << 23;
        V scale;
        std::memcpy (&scale, &exponentBits, sizeof (scale));
        return y * scale;
    }
   #pragma GCC diagnostic pop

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
