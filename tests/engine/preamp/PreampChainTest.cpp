// The preamp's filter and shaper chain against the framework's chain: the difference must stay
// 100 dB below the signal.
#include "ReferencePreamp.h"
#include "dsp/InstructionSets.h"

#include <cstring>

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

namespace
{
// One frame at a time through each stage in turn, as the chain's arithmetic is defined: the
// block kernel interleaves filters and shapers over chunks of frames and must give these
// samples bit for bit, whatever the block length leaves over and in every instruction set.
void processFrameByFrame (PreampChain& chain, juce::dsp::AudioBlock<float> block)
{
    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getChannelPointer (0);
    float* right = stereo ? block.getChannelPointer (1) : left;
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        SimdMath::Vec x = SimdMath::Vec { left[i], right[i], 0.0f, 0.0f } * chain.getGainLinear();
        x = PreampChain::shaperSoft (chain.preampHighPass.processSample (x));
        x = PreampChain::shaperExp (chain.preampLowPassA.processSample (x));
        x = PreampChain::shaperHard (chain.preampLowPassB.processSample (x));
        left[i] = x[0];
        if (stereo)
            right[i] = x[1];
    }
    for (auto* f : { &chain.preampHighPass, &chain.preampLowPassA, &chain.preampLowPassB })
        f->snapToZero();
}

struct ActiveSet
{
    explicit ActiveSet (InstructionSet set) : ok (InstructionSets::use (set)) {}
    ~ActiveSet() { InstructionSets::use (before); }
    const InstructionSet before = InstructionSets::active();
    const bool ok;
};
} // namespace

TEST (PreampChain, BlockKernelGivesTheFrameByFrameSamplesBitForBit)
{
    using Type = PreampChain::Filter::Type;
    struct Types { Type a, b, c; };
    const Types usual { Type::highpass, Type::lowpass, Type::lowpass };
    const Types other { Type::bandpass, Type::highpass, Type::bandpass };

    // Lengths around the kernel's chunks: none whole, one, a few with a remainder, many.
    const int blockSizes[] { 1, 7, 8, 9, 40, 47, 128, 512, 2051 };

    for (int s = 0; s <= (int) InstructionSets::supported(); ++s)
        for (const auto& types : { usual, other })
            for (int channels : { 1, 2 })
                for (int blockSize : blockSizes)
                {
                    const ActiveSet active ((InstructionSet) s);
                    ASSERT_TRUE (active.ok);
                    const double rate = 192000.0;
                    const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, (juce::uint32) channels };
                    // Loud enough to saturate every shaper, then silence for the states' tails.
                    auto input = makeSignal (Signal::noise, channels, 6000, rate, 0.9f);
                    for (int ch = 0; ch < channels; ++ch)
                        juce::FloatVectorOperations::clear (input.getWritePointer (ch, 4000), 2000);

                    PreampChain ours, frames;
                    for (auto* chain : { &ours, &frames })
                    {
                        setUp (*chain, setup, 40.0f);
                        chain->preampHighPass.setType (types.a);
                        chain->preampLowPassA.setType (types.b);
                        chain->preampLowPassB.setType (types.c);
                    }

                    auto expected = input, actual = input;
                    inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b) { processFrameByFrame (frames, b); });
                    inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b) { ours.process (b); });

                    int firstDifference = -1;
                    for (int ch = 0; ch < channels && firstDifference < 0; ++ch)
                        for (int i = 0; i < input.getNumSamples(); ++i)
                            if (std::memcmp (expected.getReadPointer (ch) + i, actual.getReadPointer (ch) + i, sizeof (float)) != 0)
                            {
                                firstDifference = i;
                                break;
                            }
                    EXPECT_EQ (firstDifference, -1) << InstructionSets::name ((InstructionSet) s) << ", "
                                                    << (types.a == Type::highpass ? "usual" : "other") << " types, "
                                                    << channels << " channels, block " << blockSize;
                    EXPECT_NE (expected.getSample (0, 100), input.getSample (0, 100));
                }
}
