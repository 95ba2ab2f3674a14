#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Integrated loudness as ITU-R BS.1770-4 defines it: K-weighting (a high shelf, then a high
// pass), mean squares over 400 ms blocks overlapping by 75 %, the absolute gate at -70 LKFS
// and the relative gate 10 LU under the loudness of the blocks that pass it. Left and right
// weigh 1.0 each.
namespace Loudness
{
    // Normalised biquad: b0, b1, b2, a1, a2.
    using Biquad = std::array<double, 5>;

    // The two K-weighting stages at this sample rate (the standard tabulates them for 48 kHz).
    std::array<Biquad, 2> kWeighting (double sampleRate);

    // In LKFS; -infinity when no block passes the gates.
    double integrated (const juce::AudioBuffer<float>& audio, double sampleRate);
}
