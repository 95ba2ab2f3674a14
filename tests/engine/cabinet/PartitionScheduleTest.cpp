// The cut of a response into partitions: every tap once, every output in time, and the large
// transforms of different levels and channels in different blocks.
#include "cabinet/PartitionSchedule.h"
#include "cabinet/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
const int lengths[] { 1, 2, 127, 128, 129, 1000, 2047, 24000, 48000, 96000, 192000, 384000, 1536000 };
}

TEST (PartitionSchedule, CoversEveryTapOnceAndHandsEachOutputOverInTime)
{
    for (int base : { 16, 64, 128, 256 })
        for (int length : lengths)
        {
            SCOPED_TRACE ("base " + std::to_string (base) + ", length " + std::to_string (length));
            const auto s = PartitionSchedule::make (length, base);
            EXPECT_EQ (s.head, std::min (length, base));

            long long covered = s.head;
            for (const auto& level : s.levels)
            {
                EXPECT_EQ (level.offset, covered);
                EXPECT_GE (level.size, base);
                EXPECT_EQ (level.size & (level.size - 1), 0) << "a power of two";
                EXPECT_EQ (level.period * base, level.size);
                EXPECT_GE (level.count, 1);
                for (int phase : level.phase)
                {
                    EXPECT_GE (phase, 0);
                    EXPECT_LT (phase, level.period);
                    // The output of a period is due offset - size samples after its input
                    // ended, and is ready `phase + period - 1` blocks after it ended.
                    EXPECT_GE (level.offset - level.size, (phase + level.period - 1) * base);
                }
                covered += (long long) level.count * level.size;
            }
            EXPECT_GE (covered, length);
            if (! s.levels.empty())
            {
                EXPECT_LT (covered - s.levels.back().size, length) << "no partition wholly past the end";
            }
        }
}

TEST (PartitionSchedule, LargeTransformsOfDifferentLevelsAndChannelsFallInDifferentBlocks)
{
    const int base = PartitionedConvolver::baseBlock;
    for (int length : lengths)
    {
        SCOPED_TRACE ("length " + std::to_string (length));
        const auto s = PartitionSchedule::make (length, base);

        int hyperPeriod = 1;
        for (const auto& level : s.levels)
            hyperPeriod = std::max (hyperPeriod, level.period);

        // Each (level, channel) transforms its input in its phase block and its output one
        // block earlier.
        std::map<int, int> largeTransforms;
        for (const auto& level : s.levels)
            if (level.size >= 1024)
                for (int phase : level.phase)
                    for (int block = 0; block < hyperPeriod; ++block)
                    {
                        const int local = block % level.period;
                        largeTransforms[block] += (local == phase) + (local == (phase + level.period - 1) % level.period);
                    }

        for (const auto& [block, count] : largeTransforms)
            EXPECT_LE (count, 1) << "block " << block;
    }
}
