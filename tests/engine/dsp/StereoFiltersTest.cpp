// The stereo filters against the framework's per-channel filters: the difference must stay
// 100 dB below the signal.
#include "FrameworkEquivalence.h"

#include "dsp/StereoFilters.h"

using namespace stage_testing;

// For each combination both filters are built afresh, so no state carries over, and one input is
// copied into two buffers that are then processed in place. The block size matters to the result
// only through what happens at block ends.
TEST (StageEquivalence, StereoFilterMatchesTheFrameworkFilterAtEveryType)
{
    // Both channels in the lanes of one filter against the framework's per-channel filter,
    // down to low cutoffs at high rates and for blocks of every length used.
    using Type = juce::dsp::StateVariableTPTFilterType;

    for (double rate : { 44100.0, 96000.0, 384000.0 })
        for (auto type : { Type::highpass, Type::bandpass, Type::lowpass })
            for (float cutoff : { 40.0f, 720.0f, 6500.0f, 12000.0f })
                for (auto kind : allSignals)
                    for (int blockSize : { 1, 32, 512 })
                    {
                        // 50 ms of signal, so the sample count follows the rate: 2205 at 44.1 kHz,
                        // 19200 at 384 kHz.
                        const int length = (int) (rate * 0.05);
                        const auto input = makeSignal (kind, 2, length, rate, 1.0f);

                        Svf reference;
                        reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
                        reference.setType (type);
                        reference.setCutoffFrequency (cutoff);
                        StereoFilters::TptFilter ours;
                        ours.prepare (rate);
                        ours.setType (type);
                        ours.setCutoffFrequency (cutoff);

                        auto expected = input, actual = input;
                        inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            reference.process (juce::dsp::ProcessContextReplacing<float> (b));
                        });
                        inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            float* l = b.getChannelPointer (0);
                            float* r = b.getChannelPointer (1);
                            // Sample i of both channels goes through the filter in one call, and
                            // the result overwrites the input it came from.
                            for (int i = 0; i < (int) b.getNumSamples(); ++i)
                                StereoFilters::scatter (ours.processSample (StereoFilters::gather (l, r, i)), l, r, i);
                            // Done once after the last sample of a block, where the juce::dsp
                            // filters do their own snapping at the end of process(), so that the
                            // block size affects both sides alike.
                            ours.snapToZero();
                        });

                        EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                            << "rate " << rate << ", type " << (int) type << ", cutoff " << cutoff
                            << ", signal " << (int) kind << ", block " << blockSize;
                    }
}

namespace
{
// N biquads in series on both channels against one juce::IIRFilter per band and channel,
// with a mono block (which must leave the right channel's states alone) now and then.
template <size_t N>
double biquadSeriesErrorDb (const std::array<juce::IIRCoefficients, N>& bank, double rate, int blockSize, Signal kind)
{
    // A juce::IIRFilter holds the state of one channel, so the reference needs two banks; each
    // Biquad carries both channels in its lanes.
    std::array<juce::IIRFilter, N> left, right;
    std::array<StereoFilters::Biquad, N> ours;
    for (size_t b = 0; b < N; ++b)
    {
        left[b].setCoefficients (bank[b]);
        right[b].setCoefficients (bank[b]);
        ours[b].setCoefficients (bank[b]);
    }

    const int length = (int) (rate * 0.1);
    const auto input = makeSignal (kind, 2, length, rate, 1.0f);
    auto expected = input, actual = input;

    int blockIndex = 0;
    for (int start = 0; start < length; start += blockSize, ++blockIndex)
    {
        // The last block may be shorter: 4410 samples in blocks of 512 end with one of 314.
        const int n = juce::jmin (blockSize, length - start);
        // Blocks 2, 7, 12 and so on are mono. The stereo blocks that follow would show any change
        // a mono block had made to the right channel's state.
        const bool mono = blockIndex % 5 == 2;

        // Each band filters the whole block in place, so its output is the next band's input and
        // the bank order is the series order.
        for (auto& f : left)
            f.processSamples (expected.getWritePointer (0, start), n);
        // In a mono block neither the right filters nor the right samples are touched, so this
        // channel keeps its input there.
        if (! mono)
            for (auto& f : right)
                f.processSamples (expected.getWritePointer (1, start), n);

        // A null right pointer marks the block as mono. The right channel of this buffer then also
        // keeps its input, so the two buffers stay comparable over their full length.
        StereoFilters::processSeries (ours, actual.getWritePointer (0, start),
                                      mono ? nullptr : actual.getWritePointer (1, start), n);
    }
    return errorDb (expected, actual);
}
} // namespace

TEST (StageEquivalence, BiquadSeriesMatchesTheFrameworkBiquads)
{
    // The tone stack's four bands and the equaliser's ten, with shelves and peaks from the
    // framework's coefficient makers, down to a narrow 31 Hz peak at 96 kHz.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 1, 32, 128, 512 })
            for (auto kind : allSignals)
            {
                // The last argument of the makers is a linear gain factor, not decibels: 2.5 is
                // about +8 dB and 0.4 about -8 dB.
                const std::array<juce::IIRCoefficients, 4> toneStack {
                    juce::IIRCoefficients::makeLowShelf (rate, 100.0, 0.707, 2.5f),
                    juce::IIRCoefficients::makePeakFilter (rate, 950.0, 0.5, 0.9f),
                    juce::IIRCoefficients::makeHighShelf (rate, 4250.0, 0.6, 3.2f),
                    juce::IIRCoefficients::makeHighShelf (rate, 5250.0, 0.6, 0.4f)
                };
                std::array<juce::IIRCoefficients, 10> equaliser;
                const double centres[] { 31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
                // Neighbouring bands alternate between about +12 dB (3.98) and -12 dB (0.25). The
                // cap keeps centres below Nyquist; at 44.1 kHz it is 19845 Hz, so none of these
                // centres reaches it.
                for (size_t b = 0; b < equaliser.size(); ++b)
                    equaliser[b] = juce::IIRCoefficients::makePeakFilter (rate, juce::jmin (centres[b], 0.45 * rate), 2.0,
                                                                          b % 2 == 0 ? 3.98f : 0.25f);

                EXPECT_LT (biquadSeriesErrorDb (toneStack, rate, blockSize, kind), maxErrorDb)
                    << "tone stack, rate " << rate << ", block " << blockSize << ", signal " << (int) kind;
                EXPECT_LT (biquadSeriesErrorDb (equaliser, rate, blockSize, kind), maxErrorDb)
                    << "equaliser, rate " << rate << ", block " << blockSize << ", signal " << (int) kind;
            }
}

TEST (StereoFilters, BiquadSeriesGivesTheSamplesOfItsBiquadsRunOneAfterAnother)
{
    // The block loop runs the biquads staggered, two to a vector: every sample must still be
    // the one they give one after another, at block sizes shorter than the stagger too, and a
    // mono block leaves the right lanes as they were.
    const double rate = 48000.0;
    const int length = 2400;
    std::array<StereoFilters::Biquad, 10> bank;
    // Centres double from 40 Hz up to 20480 Hz for the tenth band, still below the 24 kHz Nyquist
    // limit.
    for (size_t b = 0; b < bank.size(); ++b)
        bank[b].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, 40.0 * std::pow (2.0, (double) b), 1.5,
                                                                        b % 2 == 0 ? 2.5f : 0.5f));

    // The series is taken by value, so running it advances only this copy and the caller's bank
    // starts every check in the same state. The auto parameter admits arrays of both four and ten
    // biquads.
    auto check = [&] (auto series, int blockSize, Signal kind)
    {
        // Copied before any sample is run, so both sides begin with equal coefficients and states.
        auto ours = series;
        const auto input = makeSignal (kind, 2, length, rate, 1.0f);
        auto expected = input, actual = input;

        int blockIndex = 0;
        for (int start = 0; start < length; start += blockSize, ++blockIndex)
        {
            const int n = juce::jmin (blockSize, length - start);
            const bool mono = blockIndex % 5 == 2;
            // In a mono block the loop below still runs the right lane, on zeros, which moves its
            // state. This copy keeps the state from before the block for endBlock.
            const auto before = series;
            for (int i = start; i < start + n; ++i)
            {
                auto v = StereoFilters::Vec { expected.getSample (0, i), mono ? 0.0f : expected.getSample (1, i), 0.0f, 0.0f };
                // Each sample passes through the whole series before the next one starts. A biquad
                // depends only on its input and its own past, so this order defines the samples
                // the staggered loop has to reproduce.
                for (auto& f : series)
                    v = f.processSample (v);
                expected.setSample (0, i, v[0]);
                if (! mono)
                    expected.setSample (1, i, v[1]);
            }
            // Must follow the block's last sample and come before the next block takes its copy,
            // since it works on the state that carries over.
            for (size_t f = 0; f < series.size(); ++f)
                StereoFilters::endBlock (series[f], before[f], mono);

            StereoFilters::processSeries (ours, actual.getWritePointer (0, start), mono ? nullptr : actual.getWritePointer (1, start), n);
        }

        // The comparison is exact, with no tolerance. A failed assertion leaves only this lambda,
        // so the remaining block sizes and signals are still checked.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (expected.getSample (ch, i), actual.getSample (ch, i))
                    << series.size() << " biquads, block " << blockSize << ", channel " << ch << ", sample " << i;
    };

    // The small sizes lie around the series lengths of 4 and 10. Sizes such as 9 and 11 do not
    // divide 2400, so those runs also end on a short block of 6 or 2 samples.
    for (int blockSize : { 1, 2, 3, 4, 9, 10, 11, 64, 512 })
        for (auto kind : { Signal::plucks, Signal::noise })
        {
            std::array<StereoFilters::Biquad, 4> toneStack;
            // The four-biquad series is the low end of the bank, 40 to 320 Hz.
            std::copy (bank.begin(), bank.begin() + 4, toneStack.begin());
            check (toneStack, blockSize, kind);
            check (bank, blockSize, kind);
        }
}
