// The convolution engine alone against a plain sum in double precision.
#include "ConvolverSupport.h"

#include "cabinet/PartitionSchedule.h"

#include <gtest/gtest.h>

#include <string>

using namespace convolver_test;

namespace
{
// Convolves a test signal with random stereo responses through PartitionedConvolutionEngine and
// compares the output with a sum worked out tap by tap in double. The response lengths are a few
// fixed ones plus those just around the edges of each level that PartitionSchedule makes. Each
// length runs at four block sizes, on a fresh engine that carries its history from block to block.
constexpr double maxErrorDb = -100.0;
}

// Lengths around the partition boundaries, against a plain sum in double precision.
TEST (ConvolverEngine, MatchesDirectConvolutionAtEveryLengthAroundThePartitionEdges)
{
    const int base = PartitionedConvolver::baseBlock;
    const auto schedule = PartitionSchedule::make (5000, base);
    std::vector<int> lengths { 1, 2, base - 1, base, base + 1, 1000, 5000 };
    for (const auto& level : schedule.levels)
        for (int edge : { level.offset, level.offset + level.size })
            for (int delta : { -1, 0, 1 })
                lengths.push_back (edge + delta);

    const int signalLength = 12000;
    const auto signal = testSignal (signalLength, 48000.0);
    for (int length : lengths)
        for (int block : { 1, 7, base, 1000 })
        {
            SCOPED_TRACE ("length " + std::to_string (length) + ", blocks of " + std::to_string (block));
            juce::AudioBuffer<float> response (2, length);
            std::mt19937 rng ((unsigned) length);
            std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
            // Dividing by the square root of the length keeps each channel's energy near 1/3
            // whatever the length, since a uniform value between -1 and 1 has a mean square of
            // 1/3.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    response.setSample (ch, i, uniform (rng) / std::sqrt ((float) length));
            PartitionedConvolutionEngine engine (response, 2, base);

            juce::AudioBuffer<float> actual (signal);
            for (int position = 0; position < signalLength; position += block)
            {
                // The last block may be short: 12000 samples in blocks of 7 leave 2 after 1714
                // whole ones.
                const int n = juce::jmin (block, signalLength - position);
                float* channels[] { actual.getWritePointer (0, position), actual.getWritePointer (1, position) };
                engine.process (channels, channels, 2, n);
            }

            juce::AudioBuffer<float> expected (2, signalLength);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < signalLength; ++i)
                {
                    double sum = 0.0;
                    // Input before the first sample counts as silence, so at i = 3 at most taps 0
                    // to 3 take part.
                    for (int k = 0; k <= juce::jmin (i, response.getNumSamples() - 1); ++k)
                        sum += (double) response.getSample (ch, k) * signal.getSample (ch, i - k);
                    expected.setSample (ch, i, (float) sum);
                }
            EXPECT_LT (errorDb (expected, actual, 0, signalLength), maxErrorDb);
        }
}
