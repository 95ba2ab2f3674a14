// The allocation counter the real-time tests rely on must see every way of reaching the heap,
// or their zero counts prove nothing (it works differently on each platform).
#include "ThreadActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

TEST (AllocationCounter, SeesEveryHeapAllocationOnTheWatchedThreadOnly)
{
    using testing_support::countAllocations;

    // Each result escapes through a volatile, so the compiler cannot drop the allocation.
    void* volatile block = nullptr;
    const std::size_t bytes = 48;
    EXPECT_EQ (countAllocations ([&] { block = std::malloc (bytes); }), 1);
    std::free (block);
    EXPECT_EQ (countAllocations ([&] { block = std::calloc (bytes, 2); }), 1);
    EXPECT_EQ (countAllocations ([&] { block = std::realloc (block, 4 * bytes); }), 1);
    std::free (block);

    std::unique_ptr<char[]> array;
    EXPECT_EQ (countAllocations ([&] { array = std::make_unique<char[]> (bytes); }), 1);
    std::vector<float> grown;
    EXPECT_GE (countAllocations ([&] { grown.resize (bytes); }), 1);
    EXPECT_EQ (countAllocations ([&] { for (auto& x : grown) x += 1.0f; }), 0);

    // Another thread allocating while the watched one waits for it is not counted.
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
    {
        while (stage.load() == 0) {}
        for (int i = 0; i < 100; ++i)
        {
            void* volatile p = std::malloc (16);
            std::free (p);
        }
        stage = 2;
    });
    EXPECT_EQ (countAllocations ([&stage] { stage = 1; while (stage.load() != 2) {} }), 0);
    other.join();
}
