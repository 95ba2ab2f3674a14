// Windows (MinGW, linked statically): the C allocator cannot be replaced by defining malloc, so
// the linker redirects every call to it (from our code, the framework, libstdc++'s operator new
// and FFTW alike) to the __wrap_ functions below; see brontal_thread_activity in CMakeLists.txt.
// (_aligned_malloc is declared as a DLL import and cannot be redirected; nothing on the
// processing path calls it: the framework's heap blocks and FFTW use malloc.)
// Lock waits are not counted: the framework's locks are Win32 critical sections and events,
// reached through import thunks that the linker cannot redirect.
#include "ThreadActivity.h"

#include <atomic>
#include <cstdlib>

#include <windows.h>

// One watched thread at a time, known by its id: thread_local storage is emulated with malloc
// here, so it cannot be touched from inside malloc.
namespace
{
std::atomic<DWORD> watchedThread { 0 };
long allocationsOnWatchedThread = 0;
std::size_t largestAllocationOnWatchedThread = 0;

void noteAllocation (std::size_t bytes) noexcept
{
    if (watchedThread.load (std::memory_order_relaxed) == GetCurrentThreadId())
    {
        ++allocationsOnWatchedThread;
        if (bytes > largestAllocationOnWatchedThread)
            largestAllocationOnWatchedThread = bytes;
    }
}
} // namespace

extern "C"
{
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);

void* __wrap_malloc (std::size_t size)
{
    noteAllocation (size);
    return __real_malloc (size);
}
void* __wrap_calloc (std::size_t count, std::size_t size)
{
    noteAllocation (count * size);
    return __real_calloc (count, size);
}
void* __wrap_realloc (void* p, std::size_t size)
{
    noteAllocation (size);
    return __real_realloc (p, size);
}
}

namespace testing_support
{
long countAllocations (const std::function<void()>& work)
{
    return watchThread (work).allocations;
}

ThreadActivity watchThread (const std::function<void()>& work)
{
    allocationsOnWatchedThread = 0;
    largestAllocationOnWatchedThread = 0;
    watchedThread = GetCurrentThreadId();
    work();
    watchedThread = 0;
    return { allocationsOnWatchedThread, 0, largestAllocationOnWatchedThread };
}

bool canCountLockWaits() noexcept { return false; }
} // namespace testing_support
