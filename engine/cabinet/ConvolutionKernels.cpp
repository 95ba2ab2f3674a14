#include "ConvolutionKernels.h"

#include "../dsp/KernelVersions.h"

#include <cstring>

namespace ConvolutionKernels
{
namespace
{
// Sixteen floats: one AVX-512 register, two AVX2 or four SSE ones in the builds.
using Vec = float __attribute__ ((vector_size (64)));
constexpr int vecFloats = 16;

// `groups` x 16 outputs held in registers while the taps go by. Inlined, so that each build
// compiles it for its own instruction set.
template <int groups>
__attribute__ ((always_inline)) inline void directGroups (const float* __restrict h, int taps, const float* __restrict x, float* __restrict y) noexcept
{
    Vec sum[groups] {};
    for (int k = 0; k < taps; ++k)
    {
        const float tap = h[k];
        const float* in = x - k;
        for (int g = 0; g < groups; ++g)
        {
            Vec v;
            std::memcpy (&v, in + g * vecFloats, sizeof (v));
            sum[g] += tap * v;
        }
    }
    std::memcpy (y, sum, sizeof (sum));
}

__attribute__ ((always_inline)) inline void directKernel (const float* __restrict h, int taps, const float* __restrict x,
                                                          float* __restrict y, int n) noexcept
{
    int i = 0;
    for (; i + 4 * vecFloats <= n; i += 4 * vecFloats)
        directGroups<4> (h, taps, x + i, y + i);
    for (; i + vecFloats <= n; i += vecFloats)
        directGroups<1> (h, taps, x + i, y + i);

    for (; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
            sum += h[k] * x[i - k];
        y[i] = sum;
    }
}

// `groups` x 16 bins of the sum held in registers while every partition adds to them.
template <int groups>
__attribute__ ((always_inline)) inline void multiplyAddGroups (float* __restrict sum, int stride, const float* __restrict inputs, int newest, int count,
                               const float* __restrict partitions, std::size_t spectrumFloats) noexcept
{
    Vec re[groups], im[groups];
    std::memcpy (re, sum, sizeof (re));
    std::memcpy (im, sum + stride, sizeof (im));

    int slot = newest;
    for (int i = 0; i < count; ++i)
    {
        const float* x = inputs + (std::size_t) slot * spectrumFloats;
        const float* h = partitions + (std::size_t) i * spectrumFloats;
        for (int g = 0; g < groups; ++g)
        {
            Vec xr, xi, hr, hi;
            std::memcpy (&xr, x + g * vecFloats, sizeof (Vec));
            std::memcpy (&xi, x + stride + g * vecFloats, sizeof (Vec));
            std::memcpy (&hr, h + g * vecFloats, sizeof (Vec));
            std::memcpy (&hi, h + stride + g * vecFloats, sizeof (Vec));
            // One accumulation per product: each fuses into a multiply-add.
            re[g] += xr * hr;
            re[g] -= xi * hi;
            im[g] += xr * hi;
            im[g] += xi * hr;
        }
        slot = slot == 0 ? count - 1 : slot - 1;
    }

    std::memcpy (sum, re, sizeof (re));
    std::memcpy (sum + stride, im, sizeof (im));
}

__attribute__ ((always_inline)) inline void multiplyAddPartitionsKernel (float* sum, int stride, const float* inputs, int newest, int count,
                                                                         const float* partitions, int bins) noexcept
{
    const auto spectrumFloats = 2 * (std::size_t) stride;
    int b = 0;
    for (; b + 4 * vecFloats <= bins; b += 4 * vecFloats)
        multiplyAddGroups<4> (sum + b, stride, inputs + b, newest, count, partitions + b, spectrumFloats);
    for (; b < bins; b += vecFloats)
        multiplyAddGroups<1> (sum + b, stride, inputs + b, newest, count, partitions + b, spectrumFloats);
}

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
void direct (const float* h, int taps, const float* x, float* y, int n) noexcept
{
    KernelVersions::run<directKernel> (h, taps, x, y, n);
}

void multiplyAddPartitions (float* sum, int stride, const float* inputs, int newest, int count,
                            const float* partitions, int bins) noexcept
{
    KernelVersions::run<multiplyAddPartitionsKernel> (sum, stride, inputs, newest, count, partitions, bins);
}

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
