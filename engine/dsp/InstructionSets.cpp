#include "InstructionSets.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined (__x86_64__) && defined (__GNUC__)
 #include <cpuid.h>
 #define BRONTAL_DETECT_X86 1
#else
 #define BRONTAL_DETECT_X86 0
#endif

namespace
{
#if BRONTAL_DETECT_X86
constexpr bool has (unsigned reg, int bit) noexcept { return (reg >> bit & 1u) != 0; }

// The register state the operating system saves on a context switch (XCR0).
uint64_t savedRegisterState() noexcept
{
    uint32_t low = 0, high = 0;
    __asm__ volatile ("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t) high << 32 | low;
}

// Every feature the compiler may use under target ("avx2") and target ("arch=x86-64-v4"),
// not only the headline one: code built for x86-64-v4 may use BMI2 or MOVBE anywhere.
InstructionSet detect() noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid (1, &a, &b, &c, &d) == 0)
        return InstructionSet::baseline;
    const unsigned c1 = c;
    const bool sse3 = has (c1, 0), ssse3 = has (c1, 9), fma = has (c1, 12), cx16 = has (c1, 13),
               sse41 = has (c1, 19), sse42 = has (c1, 20), movbe = has (c1, 22), popcnt = has (c1, 23),
               xsave = has (c1, 26), osxsave = has (c1, 27), avx = has (c1, 28), f16c = has (c1, 29);

    unsigned b7 = 0;
    if (__get_cpuid_count (7, 0, &a, &b, &c, &d) != 0)
        b7 = b;
    const bool bmi1 = has (b7, 3), avx2 = has (b7, 5), bmi2 = has (b7, 8), avx512f = has (b7, 16),
               avx512dq = has (b7, 17), avx512cd = has (b7, 28), avx512bw = has (b7, 30), avx512vl = has (b7, 31);

    unsigned cExt = 0;
    if (__get_cpuid (0x80000001u, &a, &b, &c, &d) != 0)
        cExt = c;
    const bool lahf = has (cExt, 0), lzcnt = has (cExt, 5);

    if (! (osxsave && xsave && avx))
        return InstructionSet::baseline;
    const uint64_t state = savedRegisterState();
    const bool ymmSaved = (state & 0x6) == 0x6;   // SSE and AVX state
    const bool zmmSaved = (state & 0xe0) == 0xe0; // opmask, upper halves of zmm0-15, zmm16-31

    const bool levelTwo = sse3 && ssse3 && sse41 && sse42 && popcnt && cx16 && lahf;
    if (! (ymmSaved && levelTwo && avx2))
        return InstructionSet::baseline;

    const bool levelThree = bmi1 && bmi2 && f16c && fma && lzcnt && movbe;
    if (levelThree && zmmSaved && avx512f && avx512bw && avx512cd && avx512dq && avx512vl)
        return InstructionSet::avx512;
    return InstructionSet::avx2;
}
#else
InstructionSet detect() noexcept { return InstructionSet::baseline; }
#endif

InstructionSet detected() noexcept
{
    static const InstructionSet set = detect();
    return set;
}

// At start-up: what the processor runs, or less when the environment asks for it (to rule the
// wider kernels out when hunting a problem, or to time the baseline).
int initialChoice() noexcept
{
    auto set = detected();
    if (const char* asked = std::getenv ("BRONTAL_INSTRUCTION_SET"))
        for (int i = 0; i < InstructionSets::count; ++i)
            if (std::strcmp (asked, InstructionSets::name ((InstructionSet) i)) == 0 && i < (int) set)
                set = (InstructionSet) i;
    return (int) set;
}

std::atomic<int> chosen { initialChoice() };
} // namespace

namespace InstructionSets
{
const char* name (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::baseline: return "baseline";
        case InstructionSet::avx2:     return "avx2";
        case InstructionSet::avx512:   return "avx512";
    }
    return "?";
}

InstructionSet supported() noexcept { return detected(); }

InstructionSet active() noexcept { return (InstructionSet) chosen.load (std::memory_order_relaxed); }

bool use (InstructionSet set) noexcept
{
    if ((int) set < 0 || (int) set > (int) supported())
        return false;
    chosen.store ((int) set, std::memory_order_relaxed);
    return true;
}
}
