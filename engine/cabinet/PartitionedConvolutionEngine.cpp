/*
 * Convolves one or two channels by summing two paths: a short head of the response applied
 * directly to each sample, and levels of longer partitions multiplied as spectra. process() cuts
 * its input at base-block boundaries, stores it in an input ring, writes the head's output and
 * adds what the levels have left in an output ring. After each full base block, runBlock() moves
 * every level one slice on: an input transform at the start of its period, a share of the
 * multiply-adds in each block, an inverse transform at the end. Both rings are indexed by the
 * running sample count `time`, so that count has to move in step with the writes and reads.
 */
#include "PartitionedConvolutionEngine.h"

#include "ConvolutionKernels.h"

#include <algorithm>
#include <cstring>

namespace
{
// For non-negative values: roundUp (65, 16) is (65 + 15) / 16 * 16 = 80, and an exact multiple
// stays as it is.
int roundUp (int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// Gives 1 for values of 1 or less. Ring lengths come from here because positions are found by
// masking with length - 1, which works only for powers of two. The value may not exceed 2^30, the
// largest power an int holds.
int nextPowerOfTwo (std::int64_t value)
{
    int p = 1;
    while (p < value)
        p *= 2;
    return p;
}

// Split spectra are padded to whole vectors.
constexpr int vectorFloats = ConvolutionKernels::binGranularity;
} // namespace

PartitionedConvolutionEngine::PartitionedConvolutionEngine (const juce::AudioBuffer<float>& response, int channelCount,
                                                            int baseBlock)
    : schedule (PartitionSchedule::make (response.getNumSamples(), baseBlock)),
      numChannels (juce::jlimit (1, 2, channelCount)),
      responseChannels (juce::jlimit (1, 2, response.getNumChannels()))
{
    const int base = schedule.base;
    const int length = response.getNumSamples();
    // Taps past the response's end read as zero, which pads the head and the last partition of a
    // level. A channel index beyond the response's channels falls back to its last one.
    auto tap = [&] (int channel, int index)
    {
        return index < length && response.getNumChannels() > 0
                   ? response.getSample (juce::jmin (channel, response.getNumChannels() - 1), index)
                   : 0.0f;
    };

    for (int rc = 0; rc < responseChannels; ++rc)
    {
        headTaps[(size_t) rc] = AlignedFloats ((size_t) schedule.head);
        for (int k = 0; k < schedule.head; ++k)
            headTaps[(size_t) rc].get()[k] = tap (rc, k);
    }

    // Starting from `base` keeps the ring and scratch sizes valid for a response short enough to
    // have no levels.
    int largest = base;
    std::int64_t furthestOffset = 0;
    for (const auto& layout : schedule.levels)
    {
        largest = juce::jmax (largest, layout.size);
        furthestOffset = juce::jmax (furthestOffset, (std::int64_t) layout.offset);
    }

    // A window of 2P ends up to P - base samples before the newest input; the head needs
    // `base` samples of history besides the current block.
    inputLength = nextPowerOfTwo (3 * (std::int64_t) largest + 2 * base);
    // A level's output ends at its input block's end plus `offset`, so it reaches at most `offset`
    // samples past the present. A shorter ring would mix it with output not yet played.
    outputLength = nextPowerOfTwo (furthestOffset + 2 * base);
    for (int c = 0; c < numChannels; ++c)
    {
        channels[(size_t) c].input = AlignedFloats (2 * (size_t) inputLength);
        channels[(size_t) c].output = AlignedFloats ((size_t) outputLength);
    }
    // Shared by all levels and channels, so contents last only within one transform step: 2P
    // samples, or P + 1 complex bins, of the largest P.
    scratchReal = AlignedFloats (2 * (size_t) largest);
    scratchComplex = AlignedFloats (2 * ((size_t) largest + 1));

    // Levels of equal size share a transform. The returned pointer stays valid as the vector
    // grows, because the vector holds owning pointers and not the objects.
    auto transformFor = [this] (int size) -> const RealFft*
    {
        for (const auto& t : transforms)
            if (t->getSize() == size)
                return t.get();
        transforms.push_back (std::make_unique<RealFft> (size));
        return transforms.back().get();
    };

    for (const auto& layout : schedule.levels)
    {
        Level level;
        level.layout = layout;
        const int size = layout.size;
        level.stride = roundUp (size + 1, vectorFloats);
        level.fft = transformFor (2 * size);

        const int groups = level.stride / vectorFloats;
        // Slices begin on whole vectors and differ by at most one vector group: 5 groups over a
        // period of 2 give bounds 0, 2, 5. With fewer groups than blocks some slices are empty.
        // The extra last entry closes the final slice.
        for (int r = 0; r <= layout.period; ++r)
            level.sliceStart.push_back ((int) ((std::int64_t) r * groups / layout.period) * vectorFloats);

        const auto spectrumFloats = 2 * (size_t) level.stride;
        level.partitions = AlignedFloats ((size_t) responseChannels * (size_t) layout.count * spectrumFloats);

        // The inverse transform is unscaled: 1 / 2P goes into the partitions.
        const float scale = 1.0f / (2.0f * (float) size);
        for (int rc = 0; rc < responseChannels; ++rc)
            for (int i = 0; i < layout.count; ++i)
            {
                // Only the first P of 2P values are filled. The zero second half is what makes the
                // last P samples of each circular convolution equal the linear one.
                scratchReal.clear();
                const int first = layout.offset + i * size;
                for (int k = 0; k < size; ++k)
                    scratchReal.get()[k] = tap (rc, first + k) * scale;

                level.fft->forward (scratchReal.get(), scratchComplex.get());
                store (level, scratchComplex.get(), level.partitions.get() + (size_t) rc * (size_t) layout.count * spectrumFloats, i);
            }

        for (int c = 0; c < numChannels; ++c)
        {
            level.recentInputs[(size_t) c] = AlignedFloats ((size_t) layout.count * spectrumFloats);
            level.sums[(size_t) c] = AlignedFloats (spectrumFloats);
        }
        levels.push_back (std::move (level));
    }
}

// The output ring must be cleared with the input, since it holds sound still to be played. Zeroed
// spectra and sums also matter for a level whose phase is above 0: its first slices run before its
// first input transform and must yield silence.
void PartitionedConvolutionEngine::reset() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        channels[(size_t) c].input.clear();
        channels[(size_t) c].output.clear();
    }
    for (auto& level : levels)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            level.recentInputs[(size_t) c].clear();
            level.sums[(size_t) c].clear();
        }
        level.newest = {};
    }
    time = 0;
    intoBlock = 0;
}

void PartitionedConvolutionEngine::writeInput (Channel& channel, const float* x, int n) noexcept
{
    // Written twice, `inputLength` apart, so that a window never wraps.
    float* ring = channel.input.get();
    const int start = (int) (time & (inputLength - 1));
    const int first = juce::jmin (n, inputLength - start);
    for (int copy = 0; copy < 2; ++copy)
    {
        float* at = ring + copy * inputLength;
        std::memcpy (at + start, x, (size_t) first * sizeof (float));
        std::memcpy (at, x + first, (size_t) (n - first) * sizeof (float));
    }
}

void PartitionedConvolutionEngine::addOutput (Channel& channel, float* y, int n) noexcept
{
    const int start = (int) (time & (outputLength - 1));
    const int first = juce::jmin (n, outputLength - start);
    ConvolutionKernels::addAndClear (y, channel.output.get() + start, first);
    if (first < n)
        ConvolutionKernels::addAndClear (y + first, channel.output.get(), n - first);
}

void PartitionedConvolutionEngine::process (const float* const* input, float* const* output, int channelCount,
                                            int numSamples) noexcept
{
    const int active = juce::jmin (channelCount, numChannels);
    const int base = schedule.base;
    const int head = schedule.head;
    const bool hasLevels = ! levels.empty();

    for (int done = 0; done < numSamples;)
    {
        // Stopping at the block boundary makes runBlock() follow every `base` samples, whatever
        // the caller's block size. With base 64, 40 samples already in and 100 to do, the steps
        // are 24, 64 and 12.
        const int n = juce::jmin (numSamples - done, base - intoBlock);

        for (int c = 0; c < active; ++c)
        {
            auto& channel = channels[(size_t) c];
            // The input is copied before output is written, which is what allows both to be the
            // same array.
            writeInput (channel, input[c] + done, n);

            // The newest n inputs and the head - 1 before them, contiguous in the doubled ring.
            const int oldest = (int) ((time - (head - 1)) & (inputLength - 1));
            // Adding head - 1 after the masking keeps the history contiguous. At time 0 with a
            // head of 64 and a ring of 512, `oldest` is 449 and x points at 512, the start of the
            // second copy, with the 63 earlier samples just below it.
            const float* x = channel.input.get() + oldest + (head - 1);
            const int rc = juce::jmin (c, responseChannels - 1);
            ConvolutionKernels::direct (headTaps[(size_t) rc].get(), head, x, output[c] + done, n);

            if (hasLevels)
                addOutput (channel, output[c] + done, n);
        }

        // Advanced only after every channel has used the old value, and before runBlock(), which
        // derives the block number from it.
        time += n;
        intoBlock += n;
        done += n;

        if (intoBlock == base)
        {
            intoBlock = 0;
            if (hasLevels)
                runBlock();
        }
    }
}

void PartitionedConvolutionEngine::runBlock() noexcept
{
    // Block k has just ended: its inputs are in, and its outputs start being played next.
    const std::int64_t k = time / schedule.base;
    const std::int64_t base = schedule.base;

    for (auto& level : levels)
    {
        const auto& layout = level.layout;
        const int period = layout.period;

        for (int c = 0; c < numChannels; ++c)
        {
            const std::int64_t sincePhase = k - layout.phase[(size_t) c];
            // The mask needs a period that is a power of two and also wraps negative values
            // correctly. With base 64, period 4, phase 1 and k = 6, sincePhase is 5, the slice is
            // 1 and the input block ended at 4 * 64 = 256.
            const int slice = (int) (sincePhase & (period - 1));
            const std::int64_t inputEnd = (sincePhase - slice) * base;

            // These three steps keep this order because a period of 1 runs them all in the same
            // block.
            if (slice == 0)
                transformInput (level, c, inputEnd);

            multiplySlice (level, c, slice);

            if (slice == period - 1)
                transformOutput (level, c, inputEnd);
        }
    }
}

void PartitionedConvolutionEngine::store (const Level& level, const float* spectrum, float* sliced, int index) noexcept
{
    // The bins past size + 1 stay zero.
    const int bins = level.layout.size + 1;
    const auto count = (size_t) level.layout.count;
    for (size_t r = 0; r + 1 < level.sliceStart.size(); ++r)
    {
        const int from = level.sliceStart[r], width = level.sliceStart[r + 1] - from;
        const int n = juce::jmin (width, bins - from);
        if (n <= 0)
            continue;
        // Skips the earlier slices of all `count` entries, then the earlier entries of this slice.
        // With count 3, from 16, width 16 and index 2 that is 96 + 64 = 160, with re at 160 and im
        // at 176.
        float* block = sliced + (size_t) from * 2 * count + (size_t) index * 2 * (size_t) width;
        ConvolutionKernels::split (spectrum + 2 * from, block, block + width, n);
    }
}

void PartitionedConvolutionEngine::transformInput (Level& level, int c, std::int64_t end) noexcept
{
    const int size = level.layout.size;
    // The window starts on a multiple of P, so it keeps the ring's alignment for FFTW.
    const int start = (int) ((end - 2 * size) & (inputLength - 1));
    level.fft->forward (channels[(size_t) c].input.get() + start, scratchComplex.get());

    // The ring runs backwards, so that the multiply-adds walk it forwards from the newest.
    auto& newest = level.newest[(size_t) c];
    // Steps back onto the oldest slot, which is then overwritten: for a count of 3 the slots go 0,
    // 2, 1, 0.
    newest = newest == 0 ? level.layout.count - 1 : newest - 1;
    store (level, scratchComplex.get(), level.recentInputs[(size_t) c].get(), newest);

    level.sums[(size_t) c].clear();
}

// Over one period the slices cover each bin once, so the sum is complete at the last slice.
// `newest` moves only at slice 0, so all slices of a period see the same set of input blocks.
void PartitionedConvolutionEngine::multiplySlice (Level& level, int c, int slice) noexcept
{
    const int from = level.sliceStart[(size_t) slice];
    const int bins = level.sliceStart[(size_t) slice + 1] - from;
    if (bins == 0)
        return;

    const int count = level.layout.count;
    const auto spectrumFloats = 2 * (size_t) level.stride;
    const int rc = juce::jmin (c, responseChannels - 1);
    const auto sliceAt = (size_t) from * 2 * (size_t) count;
    // Unlike the stored spectra, the sums are not sliced: re lies at `from` and im one stride
    // further on.
    float* sum = level.sums[(size_t) c].get() + from;
    const float* inputs = level.recentInputs[(size_t) c].get() + sliceAt;
    const float* partitions = level.partitions.get() + (size_t) rc * (size_t) count * spectrumFloats + sliceAt;

    // Partition i meets the input block i periods old.
    ConvolutionKernels::multiplyAddPartitions (sum, level.stride, inputs, level.newest[(size_t) c], count, partitions, bins, bins);
}

void PartitionedConvolutionEngine::transformOutput (Level& level, int c, std::int64_t inputEnd) noexcept
{
    const int size = level.layout.size;
    const float* sum = level.sums[(size_t) c].get();
    ConvolutionKernels::interleave (sum, sum + level.stride, scratchComplex.get(), size + 1);
    level.fft->inverse (scratchComplex.get(), scratchReal.get());

    // Overlap-save: the second half is the level's output for the P samples starting
    // offset - P after the input block ended.
    float* out = channels[(size_t) c].output.get();
    // These samples must not have been played yet, which the schedule's offsets have to ensure.
    // The result is added, as levels can overlap in time. It may wrap: in a ring of 1024, P = 128
    // at start 960 puts 64 samples at the end and 64 at the front.
    const int start = (int) ((inputEnd + level.layout.offset - size) & (outputLength - 1));
    const int first = juce::jmin (size, outputLength - start);
    ConvolutionKernels::add (out + start, scratchReal.get() + size, first);
    if (first < size)
        ConvolutionKernels::add (out, scratchReal.get() + size + first, size - first);
}
