// The vector tanh and exp against the standard library, and the vector shapers against the scalar
// ones where they saturate and for NaN.
#include "dsp/SimdMath.h"
#include "dsp/Waveshapers.h"
#include "preamp/PreampChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
