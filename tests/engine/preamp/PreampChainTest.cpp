// The preamp's filter and shaper chain against the framework's chain: the difference must stay
// 100 dB below the signal.
#include "ReferencePreamp.h"

using namespace stage_testing;

TEST (StageEquivalence, PreampChainMatchesTheFrameworkChain)
{
    // Gains: clean at drive 0, the default drive 10, and the highest the knobs reach.
    const float gainsDb[] { -35.0f, 55.5813f, 73.5813f };
    // Oversampled block lengths: 4x the host blocks used, and odd lengths for the tails.
    const int blockSizes[] { 4 * 32, 4 * 64, 4 * 128, 4 * 512, 3, 5 };

    for (double baseRate : { 44100.0, 48000.0, 96000.0 })
        for (float gainDb : gainsDb)
            for (int blockSize : blockSizes)
                for (auto kind : allSignals)
                    for (int channels : { 1, 2 })
                    {
                        const double rate = 4.0 * baseRate;
                        const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, (juce::uint32) channels };
                        // The preamp sees the limiter's output, at most about 1.15 times its ceiling.
                        const auto input = makeSignal (kind, channels, (int) (rate * 0.05), rate, 0.5f);

                        ReferencePreamp reference;
                        setUp (reference, setup, gainDb);
                        PreampChain ours;
                        setUp (ours, setup, gainDb);

                        auto expected = input, actual = input;
                        inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            reference.process (juce::dsp::ProcessContextReplacing<float> (b));
                        });
                        inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b) { ours.process (b); });

                        EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                            << "rate " << rate << ", gain " << gainDb << ", block " << blockSize
                            << ", signal " << (int) kind << ", channels " << channels;
                    }
}
