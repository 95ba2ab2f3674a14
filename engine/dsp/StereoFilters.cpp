#include "StereoFilters.h"

#include "KernelVersions.h"

namespace StereoFilters
{
namespace
{
// On copies of the filters: stores to the sample arrays could otherwise alias their states.
// Built apart for stereo and mono, so that the loop does not ask for the right channel.
template <size_t N, bool stereo>
forcedinline void runSeries (std::array<Biquad, N>& filters, float* left, float* right, int numSamples) noexcept
{
    auto local = filters;
    for (int i = 0; i < numSamples; ++i)
    {
        Vec v = gather<stereo> (left, right, i);
        for (auto& f : local)
            v = f.processSample (v);
        scatter<stereo> (v, left, right, i);
    }
    filters = local;
}

forcedinline void runSeries4 (std::array<Biquad, 4>& f, float* l, float* r, int n) noexcept { runSeries<4, true> (f, l, r, n); }
forcedinline void runSeries10 (std::array<Biquad, 10>& f, float* l, float* r, int n) noexcept { runSeries<10, true> (f, l, r, n); }
forcedinline void runSeries4Mono (std::array<Biquad, 4>& f, float* l, float* r, int n) noexcept { runSeries<4, false> (f, l, r, n); }
forcedinline void runSeries10Mono (std::array<Biquad, 10>& f, float* l, float* r, int n) noexcept { runSeries<10, false> (f, l, r, n); }

void run (std::array<Biquad, 4>& f, float* l, float* r, int n) noexcept
{
    if (r != nullptr) KernelVersions::run<runSeries4> (f, l, r, n);
    else              KernelVersions::run<runSeries4Mono> (f, l, r, n);
}

void run (std::array<Biquad, 10>& f, float* l, float* r, int n) noexcept
{
    if (r != nullptr) KernelVersions::run<runSeries10> (f, l, r, n);
    else              KernelVersions::run<runSeries10Mono> (f, l, r, n);
}
} // namespace

template <size_t N>
void processSeries (std::array<Biquad, N>& filters, float* left, float* right, int numSamples) noexcept
{
    std::array<Biquad, N> before;
    if (right == nullptr)
        before = filters;

    run (filters, left, right, numSamples);

    for (size_t f = 0; f < N; ++f)
        endBlock (filters[f], before[f], right == nullptr);
}

template void processSeries<4> (std::array<Biquad, 4>&, float*, float*, int) noexcept;
template void processSeries<10> (std::array<Biquad, 10>&, float*, float*, int) noexcept;
}
