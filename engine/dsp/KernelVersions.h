#pragma once

#include "InstructionSets.h"

// A hot kernel built once per instruction set, and the call that runs the build for the set
// chosen at start-up (InstructionSets::active()).
//
// Each build is a function of its own with a target attribute, which GCC (Linux and MinGW-w64)
// and clang both understand; the kernel, an always-inline function, is inlined into each and
// compiled for its instruction set there. Nothing relies on the ELF loader's ifunc, so every
// compiler and system gets every build. Only the encoding and the register count change: the
// engine is compiled without FMA contraction (-ffp-contract=off), so every operation rounds as
// in the baseline and the builds give the same samples.
//
//   KernelVersions::run<kernel> (args...)                        the same kernel for every set
//   KernelVersions::run<baseline, avx2, avx512> (args...)        a kernel written per set
#if defined (__x86_64__) && defined (__GNUC__)
 #define BRONTAL_X86_KERNELS 1
 #define BRONTAL_TARGET_AVX2   __attribute__ ((target ("avx2")))
 #define BRONTAL_TARGET_AVX512 __attribute__ ((target ("arch=x86-64-v4")))
#else
 #define BRONTAL_X86_KERNELS 0
#endif

namespace KernelVersions
{
template <auto baselineKernel, auto avx2Kernel = baselineKernel, auto avx512Kernel = avx2Kernel>
struct Builds;

template <typename... Args, void (*baselineKernel) (Args...) noexcept, void (*avx2Kernel) (Args...) noexcept,
          void (*avx512Kernel) (Args...) noexcept>
struct Builds<baselineKernel, avx2Kernel, avx512Kernel>
{
    using Function = void (*) (Args...) noexcept;

    static void baseline (Args... args) noexcept { baselineKernel (static_cast<Args> (args)...); }
   #if BRONTAL_X86_KERNELS
    BRONTAL_TARGET_AVX2 static void avx2 (Args... args) noexcept { avx2Kernel (static_cast<Args> (args)...); }
    BRONTAL_TARGET_AVX512 static void avx512 (Args... args) noexcept { avx512Kernel (static_cast<Args> (args)...); }
    static constexpr Function table[InstructionSets::count] { baseline, avx2, avx512 };
   #else
    static constexpr Function table[InstructionSets::count] { baseline, baseline, baseline };
   #endif
};

template <auto... kernels, typename... Args>
inline void run (Args&&... args) noexcept
{
    Builds<kernels...>::table[(int) InstructionSets::active()] (static_cast<Args&&> (args)...);
}
}
