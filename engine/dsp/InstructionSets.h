#pragma once

// The instruction sets the hot kernels are built for (dsp/KernelVersions.h), which of them
// this processor and its operating system can run, and which one the kernels use.
enum class InstructionSet : int
{
    baseline, // SSE2 on x86-64 (NEON elsewhere): what every build runs
    avx2,     // AVX2, 256-bit registers
    avx512    // the x86-64-v4 level: AVX-512 F, BW, CD, DQ, VL, with FMA, BMI1/2, LZCNT, MOVBE, F16C
};

namespace InstructionSets
{
    inline constexpr int count = 3;

    const char* name (InstructionSet set) noexcept;

    // The widest set the processor reports (CPUID) whose registers the operating system saves
    // (XGETBV); baseline on other architectures and compilers.
    InstructionSet supported() noexcept;

    // The set the kernels run: supported(), or a narrower one named by the environment variable
    // BRONTAL_INSTRUCTION_SET (baseline, avx2, avx512) at start-up, or by use(). Chosen before
    // any audio is processed; reading it is one relaxed load.
    InstructionSet active() noexcept;

    // Makes the kernels run `set` from now on; refused (false, nothing changes) when this
    // machine cannot run it. For tests and benchmarks: not while audio is being processed.
    bool use (InstructionSet set) noexcept;
}
