#pragma once

#include <cstddef>
#include <functional>

// What the calling thread does besides computing: heap allocations (operator new and the C
// allocator alike) and lock acquisitions or condition waits. Linking this library interposes
// the allocator and the pthread calls for the whole program; only a watched thread counts.
namespace testing_support
{
    struct ThreadActivity { long allocations = 0; long lockWaits = 0; std::size_t largestAllocation = 0; };

    // Counts on the calling thread while `work` runs. Lock waits are only counted where
    // canCountLockWaits() says so (not under the sanitizers, which own those calls).
    ThreadActivity watchThread (const std::function<void()>& work);
    long countAllocations (const std::function<void()>& work);
    bool canCountLockWaits() noexcept;
}
