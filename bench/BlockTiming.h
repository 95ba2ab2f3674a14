#pragma once

// Timing of a processing thread block by block, shared by the benchmarks.
//
// Blocks are timed with the high-resolution monotonic clock (CLOCK_MONOTONIC on Linux, the
// performance counter on Windows, through steady_clock): the per-thread CPU clock ticks every
// 15.6 ms on Windows and under Wine, longer than most blocks, so its figures could not be
// compared across systems. Wall time also counts what the machine does to the thread meanwhile
// (interrupts, time stolen by the hypervisor, other programs), and a single block of tens of
// microseconds can be charged hundreds. So whole passes are taken at their best of several, and
// each block figure comes three ways: the raw worst block
// of one pass; the steady worst, the slowest block position at its fastest over several passes
// (work that recurs with a period that divides the pass lands on the same positions in every
// pass, so it stays in); and the raw worst of a constant workload of the same mean time per
// block, timed the same way in the same run (what the machine alone adds).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace BlockTiming
{
inline double seconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Times
{
    double bestPass = 0.0;    // seconds of the fastest whole pass
    double worstBlock = 0.0;  // seconds of the slowest block of one pass
    double steadyWorst = 0.0; // seconds of the slowest position, each at its fastest
};

// `repeats` whole passes of `numBlocks` blocks timed at their ends, then `repeats` more with
// every block timed. `fastestAtPosition` holds `numBlocks` values, allocated by the caller so
// that nothing is allocated on the timed thread.
template <typename NextBlock>
Times time (NextBlock&& nextBlock, std::vector<double>& fastestAtPosition, int repeats)
{
    const long numBlocks = (long) fastestAtPosition.size();
    Times t;
    t.bestPass = 1.0e30;
    for (int pass = 0; pass < repeats; ++pass)
    {
        const double start = seconds();
        for (long b = 0; b < numBlocks; ++b)
            nextBlock();
        t.bestPass = std::min (t.bestPass, seconds() - start);
    }

    for (int pass = 0; pass < repeats; ++pass)
    {
        double last = seconds();
        for (long b = 0; b < numBlocks; ++b)
        {
            nextBlock();
            const double now = seconds();
            if (pass == 0)
                t.worstBlock = std::max (t.worstBlock, now - last);
            auto& fastest = fastestAtPosition[(size_t) b];
            fastest = pass == 0 ? now - last : std::min (fastest, now - last);
            last = now;
        }
    }
    t.steadyWorst = *std::max_element (fastestAtPosition.begin(), fastestAtPosition.end());
    return t;
}

// A fixed amount of arithmetic, a chain the compiler cannot shorten or drop.
inline void constantWork (long steps) noexcept
{
    double x = 1.0;
    for (long i = 0; i < steps; ++i)
    {
        x = x * 0.999999 + 1.0e-7;
        asm volatile ("" : "+x"(x));
    }
}

// The constant workload that takes `secondsPerBlock` per block, timed as `time`
// times the real blocks.
inline Times timeConstantWork (double secondsPerBlock, long numBlocks, int repeats)
{
    constexpr long calibrationSteps = 1L << 20;
    double fastest = 1.0e30;
    for (int i = 0; i < 5; ++i)
    {
        const double start = seconds();
        constantWork (calibrationSteps);
        fastest = std::min (fastest, seconds() - start);
    }
    const long steps = std::max (1L, std::lround (secondsPerBlock / fastest * (double) calibrationSteps));
    std::vector<double> fastestAtPosition ((size_t) numBlocks);
    return time ([steps] { constantWork (steps); }, fastestAtPosition, repeats);
}
} // namespace BlockTiming
