#pragma once

#include "FftwPlanner.h"
#include "PartitionSchedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

// Zero-latency convolution of one or two channels with a fixed response, cut as
// PartitionSchedule says: every base block does about the same work, whatever the response's
// length. Built off the audio thread (allocates, plans transforms); process() and reset()
// neither allocate nor lock. Channel c plays response channel min (c, channels - 1).
class PartitionedConvolutionEngine
{
public:
    PartitionedConvolutionEngine (const juce::AudioBuffer<float>& response, int numChannels, int baseBlock);

    void reset() noexcept;

    // Any number of samples; `input` and `output` may be the same arrays.
    void process (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    int getResponseLength() const noexcept { return schedule.length; }

private:
    struct Level
    {
        PartitionLevel layout;
        int stride = 0;                    // floats per half (re or im) of a stored spectrum
        const RealFft* fft = nullptr;
        std::vector<int> sliceStart;       // bins multiplied in each block of the period
        // Stored by slice, so that a block's multiply-adds read two runs of memory: slice r
        // holds, for each partition or slot, its bins [sliceStart[r], sliceStart[r + 1]) as
        // re, then im.
        AlignedFloats partitions;          // [response channel][slice][partition][re | im]
        std::array<AlignedFloats, 2> recentInputs; // [channel][slice][slot][re | im], a ring of `count`
        std::array<AlignedFloats, 2> sums;         // [channel][re | im], `stride` apart
        std::array<int, 2> newest {};
    };

    struct Channel
    {
        AlignedFloats input;  // a ring written twice over, so that any window is contiguous
        AlignedFloats output; // future output from the levels, indexed by time
    };

    void runBlock() noexcept;
    void store (const Level&, const float* spectrum, float* sliced, int index) noexcept;
    void transformInput (Level&, int channel, std::int64_t end) noexcept;
    void multiplySlice (Level&, int channel, int slice) noexcept;
    void transformOutput (Level&, int channel, std::int64_t inputEnd) noexcept;
    void writeInput (Channel&, const float* x, int n) noexcept;
    void addOutput (Channel&, float* y, int n) noexcept;

    const PartitionSchedule schedule;
    const int numChannels;
    int responseChannels = 1;
    int inputLength = 0, outputLength = 0;

    std::vector<std::unique_ptr<RealFft>> transforms;
    std::vector<Level> levels;
    std::array<AlignedFloats, 2> headTaps;
    std::array<Channel, 2> channels;
    AlignedFloats scratchReal, scratchComplex;

    std::int64_t time = 0;  // samples processed since the last reset
    int intoBlock = 0;      // samples of the current base block already in
};
