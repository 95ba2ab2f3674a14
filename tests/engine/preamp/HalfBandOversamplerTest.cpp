// The oversampler against the framework's oversampler: the difference must stay 100 dB below
// the signal.
#include "FrameworkEquivalence.h"

#include "preamp/HalfBandOversampler.h"

#include <cstring>

using namespace stage_testing;

// Both oversamplers get the same input, block length and shaper, so a difference in the output can
// only come from the up or down filters.
TEST (StageEquivalence, OversamplerMatchesTheFrameworkOversampler)
{
    // Up, a shaper at 4x (so the downsampler sees new content), down: the same as the
    // framework's two-stage half-band equiripple FIR oversampler with maximum quality.
    auto shape = [] (juce::dsp::AudioBlock<float> b)
    {
        for (size_t ch = 0; ch < b.getNumChannels(); ++ch)
            for (size_t i = 0; i < b.getNumSamples(); ++i)
                b.setSample ((int) ch, (int) i, std::tanh (3.0f * b.getSample ((int) ch, (int) i)));
    };

    for (int channels : { 1, 2 })
        for (int blockSize : { 1, 7, 32, 64, 128, 512 })
            for (auto kind : allSignals)
            {
                // Only a block length of 1 or a divisor fits evenly: 6000 is 857 blocks of 7 and
                // one sample over, or 11 blocks of 512 and 368 samples over.
                const int length = 6000;
                const auto input = makeSignal (kind, channels, length, 48000.0, 0.9f);

                // The 2 counts stages, each doubling the rate, so the factor is 4. The last two
                // arguments ask for maximum quality and for no rounding of the latency to whole
                // samples.
                juce::dsp::Oversampling<float> reference ((size_t) channels, 2,
                    juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
                reference.initProcessing ((size_t) blockSize);
                HalfBandOversampler ours ((size_t) channels, (size_t) blockSize);

                // An assertion, because with another delay or factor the sample by sample
                // comparison below would mean nothing.
                ASSERT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
                ASSERT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());

                auto expected = input, actual = input;
                inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                {
                    // The block returned by the up call is a view of the oversampler's own buffer.
                    // Shaping it in place is what hands the new content to the down call, so the
                    // order up, shape, down must stay.
                    shape (reference.processSamplesUp (b));
                    reference.processSamplesDown (b);
                });
                inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                {
                    shape (ours.processSamplesUp (b));
                    ours.processSamplesDown (b);
                });

                EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                    << "channels " << channels << ", block " << blockSize << ", signal " << (int) kind;

                // The same sums in the same order: the same bits, at every block length.
                for (int ch = 0; ch < channels; ++ch)
                    EXPECT_EQ (std::memcmp (expected.getReadPointer (ch), actual.getReadPointer (ch), sizeof (float) * (size_t) length), 0)
                        << "channel " << ch << ", block " << blockSize << ", signal " << (int) kind;
            }
}

TEST (StageEquivalence, OversamplerResetStartsFromSilenceAgain)
{
    HalfBandOversampler ours (2, 64);
    auto noise = makeSignal (Signal::noise, 2, 64, 48000.0, 1.0f);
    juce::dsp::AudioBlock<float> block (noise);
    // Full-scale noise through both directions leaves the up and down filters with non-zero
    // histories for the reset to clear.
    ours.processSamplesUp (block);
    ours.processSamplesDown (block);
    ours.reset();

    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    juce::dsp::AudioBlock<float> silent (silence);
    const auto up = ours.processSamplesUp (silent);
    // Any history left in the up filters would show here as non-zero samples among the 4 * 64 =
    // 256.
    for (size_t i = 0; i < up.getNumSamples(); ++i)
        ASSERT_EQ (up.getSample (0, (int) i), 0.0f);
    ours.processSamplesDown (silent);
    // The down call has overwritten the silent buffer, so this covers the down filters' histories,
    // in both channels.
    EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f);
}
