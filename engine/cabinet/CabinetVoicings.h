/*
 * Constant filter settings for the built-in cabinets, one row per choice number. Cabinet and
 * VirtualAmplifierProcessor clamp the choice into the table, then turn the row into filter
 * coefficients at the running sample rate.
 */
#pragma once

#include <array>

// The built-in cabinets: a high-pass, four peaks and a fourth-order low-pass each.
struct CabinetVoicing
{
    // The gain is in decibels and is made linear before the peak design, so 6 dB goes in as about
    // 2.0.
    struct Peak { float frequency, gainDb, q; };

    float highPassHz;
    // Row entry k sets peak k of the filter chain, so this size must not exceed the chain's.
    std::array<Peak, 4> peaks;
    float lowPassHz;
};

namespace CabinetVoicings
{
    // Cabinet uses this value as its custom response choice, so adding a row moves that choice
    // from 10 to 11.
    inline constexpr int numBuiltIn = 10;

    // Row order is the choice number. Too few rows would still compile, leaving zero-filled ones
    // at the end.
    inline constexpr std::array<CabinetVoicing, numBuiltIn> table {{
        { 55.0f, {{ {  90.0f, 10.0f, 0.707f }, {  150.0f,  6.5f, 0.707f }, {  350.0f,  8.0f, 0.707f }, { 2500.0f, 4.0f, 0.707f } }}, 5000.0f },
        { 70.0f, {{ { 100.0f,  8.0f, 0.707f }, {  800.0f,  5.0f, 0.8f   }, { 2500.0f,  6.0f, 0.707f }, { 4000.0f, 2.0f, 0.707f } }}, 6000.0f },
        { 80.0f, {{ { 120.0f, 12.0f, 0.707f }, {  200.0f,  5.0f, 0.707f }, {  700.0f, -4.0f, 0.9f   }, { 3000.0f, 5.0f, 0.707f } }}, 7000.0f },
        { 60.0f, {{ { 110.0f,  6.0f, 0.707f }, { 1200.0f,  4.0f, 0.8f   }, { 3000.0f,  7.0f, 0.707f }, { 5000.0f, 5.0f, 0.707f } }}, 8000.0f },
        { 65.0f, {{ {  95.0f,  9.0f, 0.707f }, {  500.0f,  4.0f, 0.75f  }, { 1800.0f,  3.0f, 0.707f }, { 3500.0f, 3.0f, 0.707f } }}, 5500.0f },
        { 90.0f, {{ { 150.0f,  8.0f, 0.707f }, {  800.0f, -3.0f, 0.85f  }, { 2800.0f,  6.0f, 0.707f }, { 4500.0f, 4.0f, 0.707f } }}, 6000.0f },
        { 85.0f, {{ { 120.0f, 10.0f, 0.707f }, {  750.0f, -5.0f, 0.9f   }, { 2800.0f,  4.0f, 0.707f }, { 3200.0f, 5.0f, 0.707f } }}, 7000.0f },
        { 50.0f, {{ { 100.0f,  9.0f, 0.707f }, {  400.0f,  6.0f, 0.75f  }, { 2000.0f,  3.0f, 0.707f }, { 2800.0f, 2.0f, 0.707f } }}, 5500.0f },
        { 75.0f, {{ { 130.0f, 11.0f, 0.707f }, {  300.0f,  5.0f, 0.707f }, {  900.0f,  3.0f, 0.75f  }, { 3500.0f, 4.0f, 0.707f } }}, 6500.0f },
        { 40.0f, {{ {  80.0f, 14.0f, 0.707f }, {  200.0f,  8.0f, 0.707f }, {  600.0f,  2.0f, 0.8f   }, { 1200.0f, 3.0f, 0.707f } }}, 4500.0f },
    }};
}
