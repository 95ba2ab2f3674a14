#pragma once

// The convolver's inner loops, built for several instruction sets (dsp/KernelVersions.h).
namespace ConvolutionKernels
{
    inline constexpr int binGranularity = 16;

    // y[i] = sum over k < taps of h[k] * x[i - k], for i < n; x[-(taps - 1)] must be readable.
    void direct (const float* h, int taps, const float* x, float* y, int n) noexcept;

    // Split spectra (`stride` floats of re, then as many of im; `bins` a multiple of 16): the
    // sum of partition i times the input `i` slots older than `newest`, in a ring of `count`,
    // over the first `bins` bins, added to `sum`. All pointers start at the same bin.
    void multiplyAddPartitions (float* sum, int stride, const float* inputs, int newest, int count,
                                const float* partitions, int bins) noexcept;

    // Between FFTW's interleaved (re, im) bins and split arrays.
    void split (const float* interleaved, float* re, float* im, int n) noexcept;
    void interleave (const float* re, const float* im, float* interleaved, int n) noexcept;

    // y += x and x = 0 afterwards, for n samples.
    void addAndClear (float* y, float* x, int n) noexcept;
    void add (float* y, const float* x, int n) noexcept;
}
