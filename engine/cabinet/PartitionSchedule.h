#pragma once

#include <array>
#include <vector>

// How a response of `length` taps is cut for zero-latency convolution whose work is spread
// evenly over the blocks of `base` samples:
//   - taps [0, head) are convolved directly, sample by sample;
//   - then levels of equal partitions, each partition twice or more the size of the previous
//     level's. A level of partitions of P samples transforms each completed input block of P
//     samples and hands its output P samples of its period later; in between, one base block
//     after another takes an equal share of the level's multiply-adds, so no block carries a
//     whole level. That output is due no earlier than `offset` - P samples after the input
//     block ended, which bounds how early in the response each level may start.
//   - a level's transforms fall on its `phase` (per channel): the first block of its period
//     after the input block completed. Phases are chosen so that the large transforms of
//     different levels and channels land in different blocks.
struct PartitionLevel
{
    int size = 0;   // samples per partition, a power of two
    int offset = 0; // first tap covered
    int count = 0;  // partitions
    int period = 0; // base blocks per input block of `size` samples
    std::array<int, 2> phase {}; // per channel, in base blocks, below `period`
};

struct PartitionSchedule
{
    int base = 0;
    int head = 0;
    int length = 0;
    std::vector<PartitionLevel> levels;

    // `base` is a power of two of at least 16.
    static PartitionSchedule make (int length, int base);

    // Modelled cost of one forward or inverse transform of a level's partitions (size 2P), in
    // arbitrary units; used to spread them and by the tests that check the spreading.
    static double transformCost (int partitionSize);
};
