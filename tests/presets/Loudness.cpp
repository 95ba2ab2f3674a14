/*
 * Measures a whole buffer in one pass over the samples and two over the blocks. Each channel runs
 * through both filters, the squares add up into one power series, and overlapping blocks of that
 * series are averaged. The first gated mean only sets the threshold for the second, which gives
 * the result.
 */
#include "Loudness.h"

#include <cmath>
#include <limits>
#include <vector>

std::array<Loudness::Biquad, 2> Loudness::kWeighting (double sampleRate)
{
    // The analogue prototypes behind the standard's 48 kHz coefficients, mapped to any rate by
    // the bilinear transform.
    const double pi = juce::MathConstants<double>::pi;

    const double shelfFrequency = 1681.974450955533, shelfGainDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    // The tangent makes the corner fall on shelfFrequency exactly, whatever the sample rate.
    double k = std::tan (pi * shelfFrequency / sampleRate);
    const double vh = std::pow (10.0, shelfGainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    double a0 = 1.0 + k / shelfQ + k * k;
    // Dividing by a0 lets the filter loop leave it out. The gain is 1 at zero frequency and vh,
    // about 1.58, at the top.
    const Biquad shelf { (vh + vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / shelfQ + k * k) / a0,
                         2.0 * (k * k - 1.0) / a0, (1.0 - k / shelfQ + k * k) / a0 };

    const double passFrequency = 38.13547087602444, passQ = 0.5003270373238773;
    k = std::tan (pi * passFrequency / sampleRate);
    a0 = 1.0 + k / passQ + k * k;
    // The numerator stays undivided by a0, as in the standard's table.
    const Biquad highPass { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / passQ + k * k) / a0 };

    return { shelf, highPass };
}

double Loudness::integrated (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto stages = kWeighting (sampleRate);
    const int length = audio.getNumSamples();

    // The K-weighted signal squared, summed over the channels (each weighs 1).
    std::vector<double> power ((size_t) length, 0.0);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        std::array<std::array<double, 2>, 2> state {}; // direct form II transposed, per stage
        const float* in = audio.getReadPointer (channel);
        for (int i = 0; i < length; ++i)
        {
            double x = in[i];
            for (size_t s = 0; s < stages.size(); ++s)
            {
                const auto& c = stages[s];
                auto& z = state[s];
                const double y = c[0] * x + z[0];
                // z[0] needs the old z[1], so it has to be updated first.
                z[0] = c[1] * x - c[3] * y + z[1];
                z[1] = c[2] * x - c[4] * y;
                x = y;
            }
            power[(size_t) i] += x * x;
        }
    }

    const int blockLength = (int) std::lround (0.4 * sampleRate);
    const int step = (int) std::lround (0.1 * sampleRate);
    std::vector<double> blocks;
    // Only whole blocks count: 5 s at 48 kHz gives 47 blocks of 19200 samples, and audio under 0.4
    // s gives none.
    for (int start = 0; start + blockLength <= length; start += step)
    {
        double sum = 0.0;
        for (int i = start; i < start + blockLength; ++i)
            sum += power[(size_t) i];
        blocks.push_back (sum / blockLength);
    }

    auto toLkfs = [] (double meanSquare) { return -0.691 + 10.0 * std::log10 (meanSquare); };
    // Averages power, not decibels, and returns 0 when no block passes. Testing z first keeps zero
    // out of the logarithm.
    auto gatedMean = [&blocks, &toLkfs] (double threshold)
    {
        double sum = 0.0;
        int count = 0;
        for (const double z : blocks)
            if (z > 0.0 && toLkfs (z) > threshold)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double absolute = gatedMean (-70.0);
    if (absolute <= 0.0)
        return -std::numeric_limits<double>::infinity();
    // Equal lengths at -9 and -69 LKFS average about -12, so the threshold becomes -22 and the
    // quiet part drops out.
    const double relative = gatedMean (juce::jmax (-70.0, toLkfs (absolute) - 10.0));
    return relative > 0.0 ? toLkfs (relative) : -std::numeric_limits<double>::infinity();
}
