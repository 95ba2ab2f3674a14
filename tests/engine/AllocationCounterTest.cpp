// The allocation counter the real-time tests rely on must see every way of reaching the heap,
// or their zero counts prove nothing (it works differently on each platform).
#include "ThreadActivity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

TEST (AllocationCounter, SeesEveryHeapAllocationOnTheWatchedThreadOnly)
{
    using testing_support::countAllocations;

    volatile std::size_t bytes = 48;
    EXPECT_GE (countAllocations ([&] { std::free (std::malloc (bytes)); }), 1);
    EXPECT_GE (countAllocations ([&] { std::free (std::calloc (bytes, 2)); }), 1);
    EXPECT_GE (countAllocations ([&] { std::free (std::realloc (nullptr, bytes)); }), 1);
    EXPECT_GE (countAllocations ([&] { auto p = std::make_unique<char[]> (bytes); }), 1);
    EXPECT_GE (countAllocations ([&] { std::vector<float> v; v.resize (bytes); }), 1);

    std::vector<float> sized (64);
    EXPECT_EQ (countAllocations ([&] { for (auto& x : sized) x += 1.0f; }), 0);
    EXPECT_EQ (countAllocations ([&] { std::thread ([&] { sized.reserve (4096); }).join(); }),
               countAllocations ([&] { std::thread ([] {}).join(); }));
}
