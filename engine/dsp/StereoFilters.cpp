#include "StereoFilters.h"

#include "KernelVersions.h"

namespace StereoFilters
{
namespace
{
using IVec = SimdMath::IVec;

// Biquads 2p and 2p + 1 side by side, [L, R] of each in lanes 0-1 and 2-3.
struct BiquadPair
{
    Vec b0, b1, b2, a1, a2, v1, v2;

    forcedinline Vec process (Vec in) noexcept
    {
        const Vec out = in * b0 + v1;
        v1 = in * b1 - out * a1 + v2;
        v2 = in * b2 - out * a2;
        return out;
    }
};

inline Vec pairUp (Vec a, Vec b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }
inline Vec lower (Vec v) noexcept { return __builtin_shufflevector (v, Vec {}, 0, 1, 4, 5); }
inline Vec upper (Vec v) noexcept { return __builtin_shufflevector (v, Vec {}, 2, 3, 4, 5); }

// The series as a staggered line: on tick t biquad k takes sample t - k, which biquad k - 1
// gave out on the tick before, so the biquads of a tick are independent and go two to a
// vector. Each lane does Biquad::processSample's arithmetic: the samples are those of the
// biquads run one after another. A sample leaves the line N - 1 ticks after it entered;
// the first and last N - 1 ticks of a block keep the states of biquads that have no sample.
template <size_t N, bool stereo>
forcedinline void runSeries (std::array<Biquad, N>& filters, float* left, float* right, int numSamples) noexcept
{
    static_assert (N % 2 == 0);
    constexpr size_t numPairs = N / 2;
    constexpr int delay = (int) N - 1;

    std::array<BiquadPair, numPairs> pairs;
    std::array<Vec, numPairs> outputs {};
    for (size_t p = 0; p < numPairs; ++p)
    {
        const auto ca = filters[2 * p].getCoefficients(), cb = filters[2 * p + 1].getCoefficients();
        auto lanes = [&] (size_t k) { return Vec { ca[k], ca[k], cb[k], cb[k] }; };
        pairs[p] = { lanes (0), lanes (1), lanes (2), lanes (3), lanes (4),
                     pairUp (filters[2 * p].getState1(), filters[2 * p + 1].getState1()),
                     pairUp (filters[2 * p].getState2(), filters[2 * p + 1].getState2()) };
    }

    auto tick = [&] (Vec x, auto masked, int t) noexcept
    {
        const auto before = pairs;
        std::array<Vec, numPairs> inputs;
        inputs[0] = __builtin_shufflevector (x, outputs[0], 0, 1, 4, 5);
        for (size_t p = 1; p < numPairs; ++p)
            inputs[p] = __builtin_shufflevector (outputs[p - 1], outputs[p], 2, 3, 4, 5);
        for (size_t p = 0; p < numPairs; ++p)
            outputs[p] = pairs[p].process (inputs[p]);

        if constexpr (decltype (masked)::value)
        {
            auto idle = [t, numSamples] (int k) { return -(int) (t - k < 0 || t - k >= numSamples); };
            for (size_t p = 0; p < numPairs; ++p)
            {
                const int k = 2 * (int) p;
                const IVec mask { idle (k), idle (k), idle (k + 1), idle (k + 1) };
                pairs[p].v1 = SimdMath::select (mask, before[p].v1, pairs[p].v1);
                pairs[p].v2 = SimdMath::select (mask, before[p].v2, pairs[p].v2);
            }
        }
        if (t >= delay)
            scatter<stereo> (upper (outputs[numPairs - 1]), left, right, t - delay);
    };

    const int numTicks = numSamples + delay;
    const int steadyEnd = juce::jmax (delay, numSamples);
    auto input = [&] (int t) { return t < numSamples ? gather<stereo> (left, right, t) : Vec {}; };

    int t = 0;
    for (; t < juce::jmin (delay, numTicks); ++t)
        tick (input (t), std::true_type {}, t);
    for (; t < steadyEnd; ++t)
        tick (gather<stereo> (left, right, t), std::false_type {}, t);
    for (; t < numTicks; ++t)
        tick (input (t), std::true_type {}, t);

    for (size_t p = 0; p < numPairs; ++p)
    {
        filters[2 * p].setStates (lower (pairs[p].v1), lower (pairs[p].v2));
        filters[2 * p + 1].setStates (upper (pairs[p].v1), upper (pairs[p].v2));
    }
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
    // A missing right channel is fed through as zeros, which still moves its states, so a mono
    // block needs them saved beforehand.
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
