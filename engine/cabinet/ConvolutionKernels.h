#pragma once

// The convolver's inner loops, built for several instruction sets (dsp/KernelVersions.h).
namespace ConvolutionKernels
{
    inline constexpr int binGranularity = 16;

    // y[i] = sum over k < taps of h[k] * x[i - k], for i < n; x[-(taps - 1)] must be readable.
    void direct (const float* h, int taps, const float* x, float* y, int n) noexcept;

    // Split spectra in blocks: `bins` floats of re at a block's start and as many of im
    // `blockStride` floats further; consecutive blocks 2 * blockStride apart. Adds to `sum` (re
    // at sum, im at sum + sumStride) the sum over partitions i < count of partition i times the
    // input i blocks after `newest` in a ring of `count`, over `bins` bins (a multiple of 16).
    void multiplyAddPartitions (float* sum, int sumStride, const float* inputs, int newest, int count,
                                const float* partitions, int blockStride, int bins) noexcept;

    // Between FFTW's interleaved (re, im) bins and split arrays.
    void split (const float* interleaved, float* re, float* im, int n) noexcept;
    void interleave (const float* re, const float* im, float* interleaved, int n) noexcept;

    // y += x and x = 0 afterwards, for n samples.
    void addAndClear (float* y, float* x, int n) noexcept;
    void add (float* y, const float* x, int n) noexcept;
}
