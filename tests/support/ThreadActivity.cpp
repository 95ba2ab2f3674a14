#include "ThreadActivity.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define BRONTAL_SANITIZED 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define BRONTAL_SANITIZED 1
 #endif
#endif

namespace
{
thread_local bool countingThisThread = false;
thread_local long allocationsThisThread = 0;
thread_local std::size_t largestAllocationThisThread = 0;
thread_local long lockWaitsThisThread = 0;

void noteAllocation (std::size_t bytes) noexcept
{
    if (countingThisThread)
    {
        ++allocationsThisThread;
        if (bytes > largestAllocationThisThread)
            largestAllocationThisThread = bytes;
    }
}

[[maybe_unused]] void noteLockWait() noexcept
{
    if (countingThisThread)
        ++lockWaitsThisThread;
}
} // namespace

#if BRONTAL_SANITIZED
// The sanitizer runtimes own operator new and the pthread calls; their allocation hooks see
// every heap allocation, so the counts stay meaningful. Lock waits are not counted here.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
namespace
{
// BRONTAL_ALLOCATION_STACKS=1 prints where each counted allocation came from.
const bool printAllocationStacks = std::getenv ("BRONTAL_ALLOCATION_STACKS") != nullptr;

void onMalloc (const volatile void*, std::size_t size)
{
    noteAllocation (size);
    if (printAllocationStacks && countingThisThread)
        __sanitizer_print_stack_trace();
}
void onFree (const volatile void*) {}
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (&onMalloc, &onFree);
} // namespace
#else
// The C allocator itself is interposed, so operator new and C libraries (FFTW, codecs) are
// seen alike; glibc's own entry points do the work.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_malloc (size);
}
void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation (count * size);
    return __libc_calloc (count, size);
}
void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_realloc (p, size);
}
void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { return memalign (alignment, size); }
int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}

// Interposed pthread calls: a mutex lock or a condition wait on the counting thread is a
// potential wait for another thread (JUCE's CriticalSection, std::mutex, WaitableEvent).
namespace
{
template <typename Fn>
Fn* nextSymbol (Fn*& cache, const char* name) noexcept
{
    if (cache == nullptr)
        cache = reinterpret_cast<Fn*> (dlsym (RTLD_NEXT, name));
    return cache;
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static int (*real) (pthread_mutex_t*) = nullptr;
    noteLockWait();
    return nextSymbol (real, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_cond_wait (pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*) = nullptr;
    noteLockWait();
    return nextSymbol (real, "pthread_cond_wait") (cond, mutex);
}

extern "C" int pthread_cond_timedwait (pthread_cond_t* cond, pthread_mutex_t* mutex, const struct timespec* t)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*) = nullptr;
    noteLockWait();
    return nextSymbol (real, "pthread_cond_timedwait") (cond, mutex, t);
}

// What std::condition_variable::wait_for uses (and so JUCE's WaitableEvent).
extern "C" int pthread_cond_clockwait (pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                                       const struct timespec* t)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*) = nullptr;
    noteLockWait();
    return nextSymbol (real, "pthread_cond_clockwait") (cond, mutex, clock, t);
}
#endif

namespace testing_support
{
long countAllocations (const std::function<void()>& work)
{
    return watchThread (work).allocations;
}

ThreadActivity watchThread (const std::function<void()>& work)
{
    allocationsThisThread = 0;
    largestAllocationThisThread = 0;
    lockWaitsThisThread = 0;
    countingThisThread = true;
    work();
    countingThisThread = false;
    return { allocationsThisThread, lockWaitsThisThread, largestAllocationThisThread };
}

bool canCountLockWaits() noexcept
{
   #if BRONTAL_SANITIZED
    return false;
   #else
    return true;
   #endif
}
} // namespace testing_support
