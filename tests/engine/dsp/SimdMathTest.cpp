// The vector tanh and exp against the standard library, and the vector shapers against the scalar
// ones where they saturate and for NaN.
#include "dsp/InstructionSets.h"
#include "dsp/KernelVersions.h"
#include "dsp/SimdMath.h"
#include "dsp/Waveshapers.h"
#include "preamp/PreampChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST (StageEquivalence, FastTanhAndExpStayWithinOneMillionthRelative)
{
    double worstTanh = 0.0, worstExp = 0.0;

    // Log-spaced magnitudes from 1e-30 to 50 (about 23000 per decade), both signs.
    for (double m = 1.0e-30; m < 50.0; m *= 1.0001)
        for (double sign : { -1.0, 1.0 })
        {
            const auto x = (float) (sign * m);
            const double exactTanh = std::tanh ((double) x);
            worstTanh = juce::jmax (worstTanh, std::abs (SimdMath::tanh (x) - exactTanh) / std::abs (exactTanh));

            if (sign < 0.0 && m <= 87.0)
            {
                const double exactExp = std::exp ((double) x);
                worstExp = juce::jmax (worstExp, std::abs (SimdMath::expNonPositive (x) - exactExp) / exactExp);
            }
        }

    EXPECT_LT (worstTanh, 1.0e-6);
    EXPECT_LT (worstExp, 1.0e-6);

    EXPECT_EQ (SimdMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (SimdMath::tanh (1.0e4f), 1.0f);
    EXPECT_EQ (SimdMath::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (SimdMath::tanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (SimdMath::expNonPositive (0.0f), 1.0f);

    // A NaN comes through as NaN, so that the processor's recovery still sees it.
    const auto nan = SimdMath::splat (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (SimdMath::expNonPositive (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperSoft (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperExp (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperHard (nan)[0]));
    EXPECT_TRUE (std::isnan (Waveshapers::boost (nan)[0]));
    EXPECT_TRUE (std::isnan (Waveshapers::distortion (nan)[0]));

    // The shapers saturate exactly where the originals do.
    for (float x : { 50.0f, -50.0f, 1.0e6f, -1.0e6f })
    {
        EXPECT_EQ (PreampChain::shaperExp (SimdMath::splat (x))[0], Waveshapers::exponential (x)) << x;
        EXPECT_EQ (PreampChain::shaperHard (SimdMath::splat (x))[0], Waveshapers::hard (x)) << x;
        EXPECT_EQ (PreampChain::shaperSoft (SimdMath::splat (x))[0], Waveshapers::soft (x)) << x;
        EXPECT_EQ (Waveshapers::boost (SimdMath::splat (x))[0], Waveshapers::boost (x)) << x;
        EXPECT_EQ (Waveshapers::distortion (SimdMath::splat (x))[0], Waveshapers::distortion (x)) << x;
    }
}

#if BRONTAL_X86_KERNELS
// Eight- and sixteen-lane values pass only into functions built for them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// The preamp's shapers over 8 and 16 lanes, built as its wide kernels are.
template <typename V>
__attribute__ ((always_inline)) inline void shapeAll (const float* in, float* out) noexcept
{
    V x;
    std::memcpy (&x, in, sizeof (V));
    const V y[] { PreampChain::shaperSoft (x), PreampChain::shaperExp (x), PreampChain::shaperHard (x),
                  SimdMath::tanh (x), SimdMath::expNonPositive (x) };
    std::memcpy (out, y, sizeof (y));
}

BRONTAL_TARGET_AVX2 void shapeEight (const float* in, float* out) noexcept { shapeAll<SimdMath::Vec8> (in, out); }
BRONTAL_TARGET_AVX512 void shapeSixteen (const float* in, float* out) noexcept { shapeAll<SimdMath::Vec16> (in, out); }
} // namespace

// The wide builds must compute per lane exactly what the four-lane functions do, on the values
// where vector code most often parts ways: signed zeros, denormals, the clamps, infinities, NaN.
TEST (StageEquivalence, WideShapersGiveTheFourLaneResultsBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 1.0e-30f, -3.0e-8f, 9.02f, -9.02f, 9.03f, 87.0f,
                                -87.0f, -87.5f, -88.0f, 1.0e6f, -1.0e6f, inf, -inf, nan, -nan };
    for (float x = -12.0f; x < 12.0f; x += 0.00390625f * 3.1f)
        values.push_back (x);
    while (values.size() % 16 != 0)
        values.push_back (0.5f);

    const int sets = (int) InstructionSets::supported();
    if (sets == 0)
        GTEST_SKIP() << "this machine runs neither AVX2 nor AVX-512";

    for (size_t start = 0; start < values.size(); start += 16)
    {
        float expected[5][16], eight[5][16], sixteen[5][16];
        for (size_t quarter = 0; quarter < 16; quarter += 4)
        {
            const SimdMath::Vec x = SimdMath::load (values.data() + start + quarter);
            const SimdMath::Vec y[] { PreampChain::shaperSoft (x), PreampChain::shaperExp (x), PreampChain::shaperHard (x),
                                      SimdMath::tanh (x), SimdMath::expNonPositive (x) };
            for (int f = 0; f < 5; ++f)
                SimdMath::store (expected[f] + quarter, y[f]);
        }

        float wide[5][8];
        for (size_t half = 0; half < 16; half += 8)
        {
            shapeEight (values.data() + start + half, &wide[0][0]);
            for (int f = 0; f < 5; ++f)
                std::memcpy (eight[f] + half, wide[f], sizeof (wide[f]));
        }
        EXPECT_EQ (std::memcmp (expected, eight, sizeof (expected)), 0) << "8 lanes, values from " << values[start];

        if (sets >= (int) InstructionSet::avx512)
        {
            shapeSixteen (values.data() + start, &sixteen[0][0]);
            EXPECT_EQ (std::memcmp (expected, sixteen, sizeof (expected)), 0) << "16 lanes, values from " << values[start];
        }
    }
}
#endif
