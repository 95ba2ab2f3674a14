// The cabinet's voicing filters against the framework's chain: the difference must stay 100 dB
// below the signal.
#include "FrameworkEquivalence.h"
#include "FrameworkStages.h"
#include "tonestack/ToneStack.h"

using namespace stage_testing;
using namespace framework_stages;

// Runs VoicingFilters beside another way of doing the same filtering and compares the outputs:
// first the framework's chain within an error bound, then its own filters called sample by sample,
// then process() followed by the tone stack's biquads, these last two for exact equality. In each
// test both sides are designed from the same row and get the same input in the same blocks, some
// of them mono. The states run on from block to block, so one that a block disturbs shows in the
// samples of later blocks.
TEST (StageEquivalence, CabinetVoicingMatchesTheFrameworkChain)
{
    // Every voicing, switched to the next one half way through without touching the states,
    // with mono blocks (which must leave the right channel's states alone) now and then.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 1, 32, 64, 128, 512 })
            for (auto kind : { Signal::plucks, Signal::noise, Signal::square })
                for (int row = 0; row < CabinetVoicings::numBuiltIn; ++row)
                {
                    const int length = (int) (rate * 0.1);
                    const auto input = makeSignal (kind, 2, length, rate, 1.0f);
                    // The last row switches to row 0.
                    const int next = (row + 1) % CabinetVoicings::numBuiltIn;

                    ReferenceCabinet reference;
                    reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
                    voice (reference, CabinetVoicings::table[(size_t) row], rate);
                    VoicingFilters ours;
                    ours.prepare (rate);
                    Cabinet::designVoicing (ours, row, rate);

                    auto expected = input, actual = input;
                    int blockIndex = 0;
                    for (int start = 0; start < length; start += blockSize, ++blockIndex)
                    {
                        // True for just one block, the first to start at or past the middle. At 48
                        // kHz the length is 4800, so with blocks of 512 the switch comes at 2560:
                        // that is past 2400, while the block before started at 2048.
                        if (start >= length / 2 && start - blockSize < length / 2)
                        {
                            voice (reference, CabinetVoicings::table[(size_t) next], rate);
                            Cabinet::designVoicing (ours, next, rate);
                        }

                        // Blocks 3, 10, 17 and so on are mono. At 48 kHz, blocks of 512 give ten
                        // blocks, so block 3 is the only mono one, and the stereo blocks after it
                        // show whether the right states were kept.
                        processSlice (reference, ours, expected, actual, start, juce::jmin (blockSize, length - start),
                                      blockIndex % 7 == 3 ? 1 : 2);
                    }

                    EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                        << "rate " << rate << ", block " << blockSize << ", signal " << (int) kind << ", row " << row;
                }
}

TEST (VoicingFilters, GiveTheSamplesOfTheirFiltersRunOneAfterAnother)
{
    // The block loop runs the filters staggered, several in one vector: every sample must still
    // be the one the seven filters give one after another, at every block size (shorter than
    // the stagger too) and for mono blocks, whose right lanes stay as they were.
    struct Series
    {
        VoicingFilters f;

        void process (juce::AudioBuffer<float>& b, int start, int n, int channels)
        {
            using Type = juce::dsp::StateVariableTPTFilterType;
            // A copy of all the states as the block finds them. The loop below moves the right
            // lanes even in a mono block, so endBlock gets the old states along with the mono
            // flag.
            const auto before = f;
            for (int i = start; i < start + n; ++i)
            {
                // Left is lane 0 and right lane 1; the other two stay silent. In a mono block the
                // right lane is fed zeros and its result is not written back, so the buffer's
                // right channel keeps its input.
                auto v = StereoFilters::Vec { b.getSample (0, i), channels > 1 ? b.getSample (1, i) : 0.0f, 0.0f, 0.0f };
                v = f.highPass.processSampleAs<Type::highpass> (v);
                for (auto& peak : f.peaks)
                    v = peak.processSample (v);
                v = f.lowPass1.processSampleAs<Type::lowpass> (v);
                v = f.lowPass2.processSampleAs<Type::lowpass> (v);
                b.setSample (0, i, v[0]);
                if (channels > 1)
                    b.setSample (1, i, v[1]);
            }
            // Has to come after the whole block: the states must run on undisturbed from sample to
            // sample, and the old ones are wanted only at its end.
            StereoFilters::endBlock (f.highPass, before.highPass, channels == 1);
            for (size_t p = 0; p < f.peaks.size(); ++p)
                StereoFilters::endBlock (f.peaks[p], before.peaks[p], channels == 1);
            StereoFilters::endBlock (f.lowPass1, before.lowPass1, channels == 1);
            StereoFilters::endBlock (f.lowPass2, before.lowPass2, channels == 1);
        }
    };

    const double rate = 48000.0;
    const int length = 2400;
    for (int blockSize : { 1, 2, 5, 6, 7, 8, 13, 64, 512 })
        for (auto kind : { Signal::plucks, Signal::noise })
        {
            const auto input = makeSignal (kind, 2, length, rate, 1.0f);
            auto expected = input, actual = input;
            Series series;
            series.f.prepare (rate);
            Cabinet::designVoicing (series.f, 3, rate);
            VoicingFilters ours;
            ours.prepare (rate);
            Cabinet::designVoicing (ours, 3, rate);

            int blockIndex = 0;
            for (int start = 0; start < length; start += blockSize, ++blockIndex)
            {
                const int n = juce::jmin (blockSize, length - start);
                // Blocks 2, 7, 12 and so on are mono. Both buffers then keep the plain input on
                // the right, so the comparison of both channels still holds for those samples.
                const int channels = blockIndex % 5 == 2 ? 1 : 2;
                series.process (expected, start, n, channels);
                juce::dsp::AudioBlock<float> a (actual);
                // These are views into actual, not copies, so the filtering is done in place on
                // samples start to start + n - 1 and, for a mono block, on the left channel alone.
                ours.process (a.getSubBlock ((size_t) start, (size_t) n).getSubsetChannelBlock (0, (size_t) channels));
            }

            // No tolerance here: the two orders of running the filters must round alike. The first
            // sample that differs ends the test, which avoids a message for each of the samples
            // after it.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (expected.getSample (ch, i), actual.getSample (ch, i))
                        << "block " << blockSize << ", signal " << (int) kind << ", channel " << ch << ", sample " << i;
        }
}

TEST (VoicingFilters, RunTheToneStackInTheSamePassAsIfAfterwards)
{
    // processThen extends the stagger by the four followers: each sample and each state at the
    // end of a block must be those of process() followed by the biquads in series, at block
    // sizes around the longer stagger and for mono blocks.
    const double rate = 48000.0;
    const int length = 2400;
    ToneStack toneStack;
    toneStack.prepare ({ rate, 512, 2 });
    toneStack.setParameters ({ { 120.0f, 1.8f }, { 700.0f, 0.5f }, { 3000.0f, 1.6f }, { 5500.0f, 0.7f } });
    // The filters are dereferenced in the loop below, so a null pointer has to end the test here.
    ASSERT_NE (toneStack.designedFilters(), nullptr);

    for (int blockSize : { 1, 2, 6, 7, 10, 11, 12, 64, 512 })
        for (auto kind : { Signal::plucks, Signal::noise })
        {
            const auto input = makeSignal (kind, 2, length, rate, 1.0f);
            auto expected = input, actual = input;
            VoicingFilters oneThenOther, together;
            for (auto* f : { &oneThenOther, &together })
            {
                f->prepare (rate);
                Cabinet::designVoicing (*f, 5, rate);
            }
            // Two copies by value: both sides start from the same coefficients and states, but
            // each then moves its own, and the tone stack's filters stay as designed for the next
            // turn.
            auto followersAfter = *toneStack.designedFilters(), followersTogether = followersAfter;

            int blockIndex = 0;
            for (int start = 0; start < length; start += blockSize, ++blockIndex)
            {
                const int n = juce::jmin (blockSize, length - start);
                const int channels = blockIndex % 5 == 2 ? 1 : 2;
                juce::dsp::AudioBlock<float> e (expected), a (actual);
                auto eBlock = e.getSubBlock ((size_t) start, (size_t) n).getSubsetChannelBlock (0, (size_t) channels);
                oneThenOther.process (eBlock);
                // Works on the samples process() has just filtered in place. The view of a mono
                // block has no channel 1 to ask for, so the right pointer is null there.
                StereoFilters::processSeries (followersAfter, eBlock.getChannelPointer (0),
                                              channels > 1 ? eBlock.getChannelPointer (1) : nullptr, n);
                together.processThen (a.getSubBlock ((size_t) start, (size_t) n).getSubsetChannelBlock (0, (size_t) channels),
                                      followersTogether);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (expected.getSample (ch, i), actual.getSample (ch, i))
                        << "block " << blockSize << ", signal " << (int) kind << ", channel " << ch << ", sample " << i;
            // A state left wrong by the last block would show only in samples that are never
            // played, so the states are compared as well. With blocks of 64 the run ends on block
            // 37, a mono one (37 % 5 is 2), so lane 1 there also covers how a mono block leaves
            // the right side.
            for (size_t f = 0; f < followersAfter.size(); ++f)
                for (int lane = 0; lane < 2; ++lane)
                    ASSERT_EQ (followersAfter[f].getState1()[lane], followersTogether[f].getState1()[lane])
                        << "block " << blockSize << ", follower " << f << ", lane " << lane;
        }
}
