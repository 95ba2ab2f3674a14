#include "ConvolutionKernels.h"

#include "../dsp/KernelVersions.h"

#include <cstring>
#include <type_traits>

namespace ConvolutionKernels
{
namespace
{
// Each build's own register: four floats (SSE2), eight (AVX2) or sixteen (AVX-512). Every
// output and every bin is summed in the same order in every build, whatever the width.
using Vec4 = float __attribute__ ((vector_size (16)));
#if BRONTAL_X86_KERNELS
using Vec8 = float __attribute__ ((vector_size (32)));
using Vec16 = float __attribute__ ((vector_size (64)));

// Wider values pass only between functions inlined into one another.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <typename Vec>
constexpr int lanes = (int) (sizeof (Vec) / sizeof (float));

// The vector of half the width, down to four floats.
template <typename Vec>
struct Narrower { using Type = Vec; };
#if BRONTAL_X86_KERNELS
template <>
struct Narrower<Vec8> { using Type = Vec4; };
template <>
struct Narrower<Vec16> { using Type = Vec8; };
#endif

template <typename Vec>
__attribute__ ((always_inline)) inline Vec load (const float* p) noexcept
{
    Vec v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename Vec>
__attribute__ ((always_inline)) inline void store (float* p, const Vec& v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

// The register budgets, per build: `directRegisters` sums of outputs held while the taps go by,
// `binRegisters` vectors of bins (each a real and an imaginary sum) held while the partitions
// go by. What is left holds the tap, the loaded inputs and the products. `fuses`: the build
// has fused multiply-adds (engine/CMakeLists.txt lets this file use them).
template <typename V, int directOutputs, int bins, bool fusedMultiplyAdds>
struct Registers
{
    using Vec = V;
    static constexpr int directRegisters = directOutputs;
    static constexpr int binRegisters = bins;
    static constexpr bool fuses = fusedMultiplyAdds;
};
using Sse2 = Registers<Vec4, 8, 4, false>;     // 16 xmm
#if BRONTAL_X86_KERNELS
using Avx2 = Registers<Vec8, 8, 4, false>;     // 16 ymm
using Avx512 = Registers<Vec16, 8, 4, true>;   // 32 zmm; a slice of bins is four of them
#endif

// Keeps a product rounded on its own: no multiply-add may swallow it.
template <typename T>
__attribute__ ((always_inline)) inline void keepRounded (T& product) noexcept
{
   #if defined (__clang__)
    // clang sizes a register operand by this function's own target, where a wide vector fits
    // none; through memory instead (clang builds only the sanitizer and fuzz checks).
    asm ("" : "+m" (product));
   #else
    asm ("" : "+v" (product));
   #endif
}

//==============================================================================
// `count` vectors of outputs from y[0] on.
template <typename Vec, int count>
__attribute__ ((always_inline)) inline void directVectors (const float* __restrict h, int taps, const float* __restrict x,
                                                           float* __restrict y) noexcept
{
    constexpr int w = lanes<Vec>;
    Vec sum[count] {};
    for (int k = 0; k < taps; ++k)
    {
        const float tap = h[k];
        const float* in = x - k;
       #pragma GCC unroll 16
        for (int r = 0; r < count; ++r)
            sum[r] += tap * load<Vec> (in + r * w);
    }
   #pragma GCC unroll 16
    for (int r = 0; r < count; ++r)
        store (y + r * w, sum[r]);
}

// Fewer than `max` vectors of outputs, as one pass.
template <typename Vec, int max>
__attribute__ ((always_inline)) inline void directRemainder (int vectors, const float* h, int taps, const float* x, float* y) noexcept
{
    if constexpr (max > 1)
    {
        if (vectors == max - 1)
            directVectors<Vec, max - 1> (h, taps, x, y);
        else
            directRemainder<Vec, max - 1> (vectors, h, taps, x, y);
    }
}

__attribute__ ((always_inline)) inline void directScalar (const float* h, int taps, const float* x, float* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
            sum += h[k] * x[i - k];
        y[i] = sum;
    }
}

// Fewer outputs than one register holds, where the build does not fuse: narrower vectors,
// then one at a time.
template <typename Vec>
__attribute__ ((always_inline)) inline void directNarrow (const float* h, int taps, const float* x, float* y, int n) noexcept
{
    if constexpr (lanes<Vec> >= 8)
    {
        using Half = typename Narrower<Vec>::Type;
        constexpr int w = lanes<Half>;
        if (n >= w)
        {
            // The last vector overlaps the first: an output comes out the same whichever
            // vector computes it.
            directVectors<Half, 1> (h, taps, x, y);
            directVectors<Half, 1> (h, taps, x + n - w, y + n - w);
            return;
        }
        directNarrow<Half> (h, taps, x, y, n);
    }
    else
    {
        directScalar (h, taps, x, y, n);
    }
}

// The outputs past the last whole vector where the build fuses: there the first
// 8 * (taps / 8) products are rounded before they are added and the rest fuse, as this
// kernel has always summed them in that build. Each lane is one output, none computed twice.
template <typename Vec>
__attribute__ ((always_inline)) inline void directFusedTail (const float* h, int taps, const float* x, float* y, int n) noexcept
{
    const int roundedTaps = taps / 8 * 8;
    if constexpr (lanes<Vec> > 1)
    {
        constexpr int w = lanes<Vec>;
        if (n >= w)
        {
            Vec sum {};
            int k = 0;
            for (; k < roundedTaps; ++k)
            {
                Vec product = h[k] * load<Vec> (x - k);
                keepRounded (product);
                sum += product;
            }
            for (; k < taps; ++k)
                sum += h[k] * load<Vec> (x - k);
            store (y, sum);
            x += w, y += w, n -= w;
        }
        using Narrow = std::conditional_t<w == 4, float, typename Narrower<Vec>::Type>;
        directFusedTail<Narrow> (h, taps, x, y, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            int k = 0;
            for (; k < roundedTaps; ++k)
            {
                float product = h[k] * x[i - k];
                keepRounded (product);
                sum += product;
            }
            // Fused by name: a vectorised in-order sum of this loop would round the products.
            for (; k < taps; ++k)
                sum = __builtin_fmaf (h[k], x[i - k], sum);
            y[i] = sum;
        }
    }
}

template <typename Build>
__attribute__ ((always_inline)) inline void directKernel (const float* __restrict h, int taps, const float* __restrict x,
                                                          float* __restrict y, int n) noexcept
{
    using Vec = typename Build::Vec;
    constexpr int w = lanes<Vec>;
    constexpr int most = Build::directRegisters;

    if (n < w && ! Build::fuses)
    {
        directNarrow<Vec> (h, taps, x, y, n);
        return;
    }

    int vectors = n / w;
    int i = 0;
    for (; vectors >= most; vectors -= most, i += most * w)
        directVectors<Vec, most> (h, taps, x + i, y + i);
    directRemainder<Vec, most> (vectors, h, taps, x + i, y + i);
    i += vectors * w;

    if (i == n)
        return;
    if constexpr (Build::fuses)
    {
        using Narrow = typename Narrower<Vec>::Type;
        directFusedTail<Narrow> (h, taps, x + i, y + i, n - i);
    }
    else
    {
        // The last few outputs by a vector overlapping the ones before: an output comes out
        // the same whichever vector computes it.
        directVectors<Vec, 1> (h, taps, x + n - w, y + n - w);
    }
}

//==============================================================================
// `count` vectors of bins of the sum held in registers while every partition adds to them.
template <typename Vec, int count>
__attribute__ ((always_inline)) inline void multiplyAddVectors (float* __restrict sum, int sumStride, const float* __restrict inputs,
                                                                int newest, int partitionCount, const float* __restrict partitions,
                                                                int blockStride) noexcept
{
    constexpr int w = lanes<Vec>;
    Vec re[count], im[count];
   #pragma GCC unroll 16
    for (int g = 0; g < count; ++g)
    {
        re[g] = load<Vec> (sum + g * w);
        im[g] = load<Vec> (sum + sumStride + g * w);
    }

    const auto blockFloats = 2 * (std::size_t) blockStride;
    int slot = newest;
    for (int i = 0; i < partitionCount; ++i)
    {
        const float* x = inputs + (std::size_t) slot * blockFloats;
        const float* h = partitions + (std::size_t) i * blockFloats;
       #pragma GCC unroll 16
        for (int g = 0; g < count; ++g)
        {
            const Vec xr = load<Vec> (x + g * w), xi = load<Vec> (x + blockStride + g * w);
            const Vec hr = load<Vec> (h + g * w), hi = load<Vec> (h + blockStride + g * w);
            // One accumulation per product: each fuses into a multiply-add where the build
            // has them.
            re[g] += xr * hr;
            re[g] -= xi * hi;
            im[g] += xr * hi;
            im[g] += xi * hr;
        }
        slot = slot + 1 == partitionCount ? 0 : slot + 1;
    }

   #pragma GCC unroll 16
    for (int g = 0; g < count; ++g)
    {
        store (sum + g * w, re[g]);
        store (sum + sumStride + g * w, im[g]);
    }
}

template <typename Vec, int max>
__attribute__ ((always_inline)) inline void multiplyAddRemainder (int vectors, float* sum, int sumStride, const float* inputs, int newest,
                                                                  int count, const float* partitions, int blockStride) noexcept
{
    if constexpr (max > 1)
    {
        if (vectors == max - 1)
            multiplyAddVectors<Vec, max - 1> (sum, sumStride, inputs, newest, count, partitions, blockStride);
        else
            multiplyAddRemainder<Vec, max - 1> (vectors, sum, sumStride, inputs, newest, count, partitions, blockStride);
    }
}

template <typename Build>
__attribute__ ((always_inline)) inline void multiplyAddPartitionsKernel (float* sum, int sumStride, const float* inputs, int newest,
                                                                         int count, const float* partitions, int blockStride,
                                                                         int bins) noexcept
{
    using Vec = typename Build::Vec;
    constexpr int w = lanes<Vec>;
    constexpr int most = Build::binRegisters;
    static_assert (binGranularity % w == 0);

    int b = 0;
    for (; b + most * w <= bins; b += most * w)
        multiplyAddVectors<Vec, most> (sum + b, sumStride, inputs + b, newest, count, partitions + b, blockStride);
    multiplyAddRemainder<Vec, most> ((bins - b) / w, sum + b, sumStride, inputs + b, newest, count, partitions + b, blockStride);
}

//==============================================================================
__attribute__ ((always_inline)) inline void splitKernel (const float* __restrict interleaved, float* __restrict re, float* __restrict im,
                                                         int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        re[k] = interleaved[2 * k];
        im[k] = interleaved[2 * k + 1];
    }
}

__attribute__ ((always_inline)) inline void interleaveKernel (const float* __restrict re, const float* __restrict im,
                                                              float* __restrict interleaved, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        interleaved[2 * k] = re[k];
        interleaved[2 * k + 1] = im[k];
    }
}

__attribute__ ((always_inline)) inline void addAndClearKernel (float* __restrict y, float* __restrict x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        y[i] += x[i];
    std::memset (x, 0, (size_t) n * sizeof (float));
}

__attribute__ ((always_inline)) inline void addKernel (float* __restrict y, const float* __restrict x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        y[i] += x[i];
}
} // namespace

// Each the kernel above, built for the instruction set chosen at start-up.
#if BRONTAL_X86_KERNELS
 #define BRONTAL_PER_BUILD(kernel) kernel<Sse2>, kernel<Avx2>, kernel<Avx512>
#else
 #define BRONTAL_PER_BUILD(kernel) kernel<Sse2>
#endif

void direct (const float* h, int taps, const float* x, float* y, int n) noexcept
{
    KernelVersions::run<BRONTAL_PER_BUILD (directKernel)> (h, taps, x, y, n);
}

void multiplyAddPartitions (float* sum, int sumStride, const float* inputs, int newest, int count,
                            const float* partitions, int blockStride, int bins) noexcept
{
    KernelVersions::run<BRONTAL_PER_BUILD (multiplyAddPartitionsKernel)> (sum, sumStride, inputs, newest, count, partitions,
                                                                          blockStride, bins);
}

#undef BRONTAL_PER_BUILD

void split (const float* interleaved, float* re, float* im, int n) noexcept
{
    KernelVersions::run<splitKernel> (interleaved, re, im, n);
}

void interleave (const float* re, const float* im, float* interleaved, int n) noexcept
{
    KernelVersions::run<interleaveKernel> (re, im, interleaved, n);
}

void addAndClear (float* y, float* x, int n) noexcept { KernelVersions::run<addAndClearKernel> (y, x, n); }

void add (float* y, const float* x, int n) noexcept { KernelVersions::run<addKernel> (y, x, n); }
} // namespace ConvolutionKernels
