// The pedals' scalar shapers at points worked out by hand.
#include "dsp/Waveshapers.h"

#include <gtest/gtest.h>

TEST (Pedals, BoostAndDistortionShapersAreAsymmetric)
{
    // Boost: 0.85 tanh (u + 0.15 u^2), lowest at u = -3.33 and folding back positive below
    // -6.67. Distortion: tanh (1.4 u) above 0, 0.95 tanh (1.1 u) below.
    struct Row { const char* what; float (*shaper) (float); float u, expected; };
    const Row rows[] {
        { "boost",      &Waveshapers::boost,      -10.0f,          0.8499228f },  // 0.85 tanh (5)
        { "boost",      &Waveshapers::boost,      -10.0f / 3.0f,  -0.7914432f },  // 0.85 tanh (-5/3)
        { "distortion", &Waveshapers::distortion, 100.0f,          1.0f },
        { "distortion", &Waveshapers::distortion, -100.0f,        -0.95f },
        { "distortion", &Waveshapers::distortion, 0.5f,            0.6043678f },  // tanh (0.7)
        { "distortion", &Waveshapers::distortion, -0.5f,          -0.4754942f },  // 0.95 tanh (-0.55)
    };
    for (const auto& r : rows)
        EXPECT_NEAR (r.shaper (r.u), r.expected, 1.0e-6) << r.what << " (" << r.u << ")";
}
