#include "PartitionSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Largest partition. Its transforms (8192 points) are the largest single piece of work in a
// block, about a tenth of a 32-frame block at 96 kHz; 8192-sample partitions would double
// that for a few percent less work on the longest responses.
constexpr int maxPartition = 4096;

// Phase freedom asked of every level, in base blocks: enough to keep the transforms of the two
// largest levels of both channels apart.
constexpr int wantedSlack = 8;

// Per-sample costs (ns on a current x86 core, float, FFTW estimate plans): a forward plus an
// inverse transform of 2P per P samples, the bookkeeping around them, and a complex
// multiply-add per bin per partition.
double transformPairPerSample (int partitionSize)
{
    const double n = 2.0 * partitionSize;
    const double cacheFactor = n > 8192.0 ? 1.0 + 0.35 * std::log2 (n / 8192.0) : 1.0;
    return 0.17 * n * std::log2 (n) * cacheFactor / partitionSize + 3.0;
}

constexpr double multiplyAddPerBin = 0.35;

struct Candidate
{
    std::vector<PartitionLevel> levels;
    double cost = std::numeric_limits<double>::max();
};

int ceilDiv (long long a, long long b) { return (int) ((a + b - 1) / b); }

// Levels for the sizes given, each with just enough partitions to let the next one start.
Candidate lay (const std::vector<int>& sizes, int length, int base)
{
    Candidate c;
    c.cost = 0.0;
    long long offset = base;

    for (size_t j = 0; j < sizes.size() && offset < length; ++j)
    {
        const int size = sizes[j];
        int count = ceilDiv (length - offset, size);

        if (j + 1 < sizes.size())
        {
            const int next = sizes[j + 1];
            const int nextPeriod = next / base;
            const long long nextStart = 2LL * next - base + (long long) std::min (nextPeriod - 1, wantedSlack) * base;
            count = std::min (count, std::max (1, ceilDiv (nextStart - offset, size)));
        }

        PartitionLevel level;
        level.size = size;
        level.offset = (int) offset;
        level.count = count;
        level.period = size / base;
        c.levels.push_back (level);

        c.cost += transformPairPerSample (size) + count * (size + 1.0) / size * multiplyAddPerBin;
        offset += (long long) count * size;
    }

    if (offset < length)
        c.cost = std::numeric_limits<double>::max();
    return c;
}

// Every chain of sizes from `base` up, each a power of two 2 to 8 times the one before.
void search (std::vector<int>& sizes, int length, int base, Candidate& best)
{
    auto candidate = lay (sizes, length, base);
    // Covered before the last size was needed: larger sizes would not be used either.
    const bool usesEverySize = candidate.levels.size() == sizes.size();
    if (candidate.cost < best.cost)
        best = std::move (candidate);
    if (! usesEverySize)
        return;

    for (int factor = 2; factor <= 8; factor *= 2)
    {
        const int next = sizes.back() * factor;
        if (next > maxPartition)
            break;
        sizes.push_back (next);
        search (sizes, length, base, best);
        sizes.pop_back();
    }
}

// Largest transforms first, each (level, channel) at the phase whose two transform blocks
// (the forward one and, a block earlier, the previous period's inverse one) carry the least.
void choosePhases (std::vector<PartitionLevel>& levels, int base)
{
    int hyperPeriod = 1;
    for (const auto& level : levels)
        hyperPeriod = std::max (hyperPeriod, level.period);
    std::vector<double> load ((size_t) hyperPeriod, 0.0);

    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    {
        const int period = level->period;
        const double cost = PartitionSchedule::transformCost (level->size);
        const int slack = (level->offset - (2 * level->size - base)) / base;
        const int latest = std::min (period - 1, std::max (0, slack));

        for (auto& phase : level->phase)
        {
            auto loadAt = [&] (int candidate)
            {
                double worst = 0.0;
                for (int r = 0; r < hyperPeriod; ++r)
                {
                    const int local = r % period;
                    const int hits = (local == candidate ? 1 : 0) + (local == (candidate + period - 1) % period ? 1 : 0);
                    if (hits > 0)
                        worst = std::max (worst, load[(size_t) r] + hits * cost);
                }
                return worst;
            };

            int chosen = 0;
            double chosenLoad = loadAt (0);
            for (int candidate = 1; candidate <= latest; ++candidate)
                if (const double l = loadAt (candidate); l < chosenLoad)
                    chosen = candidate, chosenLoad = l;

            phase = chosen;
            for (int r = 0; r < hyperPeriod; ++r)
            {
                const int local = r % period;
                if (local == chosen)
                    load[(size_t) r] += cost;
                if (local == (chosen + period - 1) % period)
                    load[(size_t) r] += cost;
            }
        }
    }
}
} // namespace

double PartitionSchedule::transformCost (int partitionSize)
{
    return 0.5 * transformPairPerSample (partitionSize) * partitionSize;
}

PartitionSchedule PartitionSchedule::make (int length, int base)
{
    PartitionSchedule s;
    s.base = base;
    s.length = std::max (1, length);
    s.head = std::min (s.length, base);

    if (s.length > base)
    {
        Candidate best;
        std::vector<int> sizes { base };
        search (sizes, s.length, base, best);
        s.levels = std::move (best.levels);
        choosePhases (s.levels, base);
    }
    return s;
}
