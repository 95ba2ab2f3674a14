// Eight- and sixteen-lane values pass only between functions inlined into one kernel.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "PreampChain.h"

#include "../dsp/KernelVersions.h"

using SimdMath::Vec;

namespace
{
using Filter = PreampChain::Filter;
using Type = Filter::Type;

constexpr int numFilters = 3;

// Oversampled frames per pass: a whole vector of the widest shaper, and few enough that filling
// and draining the pipeline stays cheap in short blocks.
constexpr size_t chunk = 8;
constexpr size_t chunkFloats = 2 * chunk; // [L, R] per frame

template <typename V>
constexpr size_t lanesOf = sizeof (V) / sizeof (float);

template <typename V>
forcedinline V loadAs (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V>
forcedinline void storeAs (float* p, V v) noexcept { std::memcpy (p, &v, sizeof (v)); }

// The three filters stepped together: filter f in lanes 2 (f % slots) and the next of vector
// f / slots, left then right. Each lane computes what TptFilter::processSample computes.
template <typename V>
struct FilterBank
{
    using Mask = SimdMath::MaskOf<V>;
    static constexpr int slots = (int) lanesOf<V> / 2;
    static constexpr int vectors = (numFilters + slots - 1) / slots;

    V g[vectors] {}, h[vectors] {}, gPlusR2[vectors] {}, s1[vectors] {}, s2[vectors] {};
    Mask highPass[vectors] {}, bandPass[vectors] {};

    FilterBank() = default;

    explicit FilterBank (Filter* const (&filters)[numFilters]) noexcept
    {
        for (int f = 0; f < numFilters; ++f)
        {
            const int v = f / slots, lane = 2 * (f % slots);
            const auto c = filters[f]->getCoefficients();
            const Vec a = filters[f]->getState1(), b = filters[f]->getState2();
            for (int ch = 0; ch < 2; ++ch)
            {
                g[v][lane + ch] = c.g;
                h[v][lane + ch] = c.h;
                gPlusR2[v][lane + ch] = c.gPlusR2;
                s1[v][lane + ch] = a[ch];
                s2[v][lane + ch] = b[ch];
                highPass[v][lane + ch] = filters[f]->getType() == Type::highpass ? -1 : 0;
                bandPass[v][lane + ch] = filters[f]->getType() == Type::bandpass ? -1 : 0;
            }
        }
    }

    void storeStates (Filter* const (&filters)[numFilters]) const noexcept
    {
        for (int f = 0; f < numFilters; ++f)
        {
            const int v = f / slots, lane = 2 * (f % slots);
            filters[f]->setStates (Vec { s1[v][lane], s1[v][lane + 1], 0.0f, 0.0f },
                                   Vec { s2[v][lane], s2[v][lane + 1], 0.0f, 0.0f });
        }
    }

    // Filter f's states back to what `before` holds, for a pass where f had no frames.
    void keepStates (const FilterBank& before, int f) noexcept
    {
        const int v = f / slots, lane = 2 * (f % slots);
        for (int ch = 0; ch < 2; ++ch)
        {
            s1[v][lane + ch] = before.s1[v][lane + ch];
            s2[v][lane + ch] = before.s2[v][lane + ch];
        }
    }

    // Frame i of in[f] through filter f into out[f], for every f. With the usual types (high-pass,
    // low-pass, low-pass) the output's lanes are picked at compile time, without the masks.
    template <bool usualTypes>
    forcedinline void step (float (&in)[numFilters][chunkFloats], float (&out)[numFilters][chunkFloats], size_t i) noexcept
    {
        for (int v = 0; v < vectors; ++v)
        {
            V x {};
            for (int s = 0; s < slots && v * slots + s < numFilters; ++s)
            {
                x[2 * s] = in[v * slots + s][2 * i];
                x[2 * s + 1] = in[v * slots + s][2 * i + 1];
            }

            const V yHP = h[v] * (x - s1[v] * gPlusR2[v] - s2[v]);
            const V yBP = yHP * g[v] + s1[v];
            s1[v] = yHP * g[v] + yBP;
            const V yLP = yBP * g[v] + s2[v];
            s2[v] = yBP * g[v] + yLP;
            V y;
            if constexpr (usualTypes)
            {
                y = yLP;
                if (v == 0)
                    y[0] = yHP[0], y[1] = yHP[1];
            }
            else
            {
                y = SimdMath::select (highPass[v], yHP, SimdMath::select (bandPass[v], yBP, yLP));
            }

            for (int s = 0; s < slots && v * slots + s < numFilters; ++s)
            {
                out[v * slots + s][2 * i] = y[2 * s];
                out[v * slots + s][2 * i + 1] = y[2 * s + 1];
            }
        }
    }
};

// One frame [L, R, -, -] through the whole chain, the filters one sample at a time: the frames
// after the last whole chunk.
forcedinline Vec processFrame (Filter& highPass, Filter& lowPassA, Filter& lowPassB, Vec x) noexcept
{
    x = PreampChain::shaperSoft (highPass.processSample (x));
    x = PreampChain::shaperExp (lowPassA.processSample (x));
    return PreampChain::shaperHard (lowPassB.processSample (x));
}

// The filters' recursions are chains of dependent operations and the shapers are not: each pass
// steps the three filters over their chunks and, between the steps, shapes the chunks they
// filtered in the pass before, so that the shapers fill the filters' waiting time. Chunk j
// goes through the high-pass in pass j, its soft shaper in pass j + 1, the first low-pass in
// pass j + 2, and so on: the hard shaper gives its output in pass j + 5.
template <typename Lanes, typename Wide, bool usualTypes>
forcedinline void processSamples (Filter& preampHighPass, Filter& preampLowPassA, Filter& preampLowPassB, float gain,
                                  float* left, float* right, bool stereo, size_t numSamples) noexcept
{
    constexpr size_t width = lanesOf<Wide>;
    static_assert (chunkFloats % width == 0);
    constexpr size_t vectorsPerShaper = chunkFloats / width;
    constexpr size_t numShapings = numFilters * vectorsPerShaper;
    constexpr size_t latency = 5; // passes from a chunk's input to its output

    Filter* const filters[numFilters] { &preampHighPass, &preampLowPassA, &preampLowPassB };

    // By the pass's parity: what the filters read and write in a pass, the shapers read and
    // write in the next.
    alignas (64) float feed[2][numFilters][chunkFloats] {};
    alignas (64) float filtered[2][numFilters][chunkFloats] {};
    alignas (64) float shaped[chunkFloats];

    const size_t numChunks = numSamples / chunk;
    FilterBank<Lanes> bank (filters);

    auto shape = [&] (size_t item, float (&from)[numFilters][chunkFloats], float (&to)[numFilters][chunkFloats])
    {
        const size_t stage = item / vectorsPerShaper, j = item % vectorsPerShaper * width;
        const Wide x = loadAs<Wide> (from[stage] + j);
        if (stage == 0)      storeAs (to[1] + j, PreampChain::shaperSoft (x));
        else if (stage == 1) storeAs (to[2] + j, PreampChain::shaperExp (x));
        else                 storeAs (shaped + j, PreampChain::shaperHard (x));
    };

    for (size_t k = 0; numChunks > 0 && k < numChunks + latency; ++k)
    {
        auto& feedNow = feed[k & 1];
        auto& filteredNow = filtered[k & 1];
        auto& filteredBefore = filtered[(k + 1) & 1];
        auto& feedNext = feed[(k + 1) & 1];

        if (k < numChunks)
            for (size_t i = 0; i < chunk; ++i)
            {
                feedNow[0][2 * i] = left[k * chunk + i] * gain;
                feedNow[0][2 * i + 1] = right[k * chunk + i] * gain;
            }

        // Filling and draining the pipeline, some filters have no chunk: their states stay.
        const bool active[numFilters] { k < numChunks, k >= 2 && k < numChunks + 2, k >= 4 && k < numChunks + 4 };
        const bool allActive = active[0] && active[1] && active[2];
        FilterBank<Lanes> before;
        if (! allActive)
            before = bank;

       #pragma GCC unroll 16
        for (size_t i = 0; i < chunk; ++i)
        {
            bank.template step<usualTypes> (feedNow, filteredNow, i);
            for (size_t item = i * numShapings / chunk; item < (i + 1) * numShapings / chunk; ++item)
                shape (item, filteredBefore, feedNext);
        }

        if (! allActive)
            for (int f = 0; f < numFilters; ++f)
                if (! active[f])
                    bank.keepStates (before, f);

        if (k >= latency)
        {
            const size_t start = (k - latency) * chunk;
            for (size_t i = 0; i < chunk; ++i)
                left[start + i] = shaped[2 * i];
            if (stereo)
                for (size_t i = 0; i < chunk; ++i)
                    right[start + i] = shaped[2 * i + 1];
        }
    }

    bank.storeStates (filters);

    for (size_t i = numChunks * chunk; i < numSamples; ++i)
    {
        const Vec y = processFrame (preampHighPass, preampLowPassA, preampLowPassB, Vec { left[i], right[i], 0.0f, 0.0f } * gain);
        left[i] = y[0];
        if (stereo)
            right[i] = y[1];
    }
}

// The baseline steps the filters in two four-lane vectors and shapes four samples at a time;
// AVX2 steps all three in one eight-lane vector and shapes eight, AVX-512 shapes sixteen.
template <bool usualTypes>
forcedinline void processBaseline (Filter& a, Filter& b, Filter& c, float gain, float* left, float* right, bool stereo, size_t n) noexcept
{
    processSamples<Vec, Vec, usualTypes> (a, b, c, gain, left, right, stereo, n);
}

#if BRONTAL_X86_KERNELS
template <bool usualTypes>
forcedinline void processAvx2 (Filter& a, Filter& b, Filter& c, float gain, float* left, float* right, bool stereo, size_t n) noexcept
{
    processSamples<SimdMath::Vec8, SimdMath::Vec8, usualTypes> (a, b, c, gain, left, right, stereo, n);
}

template <bool usualTypes>
forcedinline void processAvx512 (Filter& a, Filter& b, Filter& c, float gain, float* left, float* right, bool stereo, size_t n) noexcept
{
    processSamples<SimdMath::Vec8, SimdMath::Vec16, usualTypes> (a, b, c, gain, left, right, stereo, n);
}
#else
template <bool usualTypes> constexpr auto processAvx2 = processBaseline<usualTypes>;
template <bool usualTypes> constexpr auto processAvx512 = processBaseline<usualTypes>;
#endif
} // namespace

void PreampChain::prepare (const juce::dsp::ProcessSpec& oversampledSetup) noexcept
{
    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->prepare (oversampledSetup.sampleRate);
}

void PreampChain::reset() noexcept
{
    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->reset();
}

void PreampChain::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const size_t numSamples = block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    // A mono block runs in the left lanes; the right lanes carry a copy that is never stored.
    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : left;

    // The chain as the preamp sets it up, and any other types.
    if (preampHighPass.getType() == Type::highpass && preampLowPassA.getType() == Type::lowpass
        && preampLowPassB.getType() == Type::lowpass)
        KernelVersions::run<processBaseline<true>, processAvx2<true>, processAvx512<true>> (
            preampHighPass, preampLowPassA, preampLowPassB, preampGain, left, right, numChannels > 1, numSamples);
    else
        KernelVersions::run<processBaseline<false>, processAvx2<false>, processAvx512<false>> (
            preampHighPass, preampLowPassA, preampLowPassB, preampGain, left, right, numChannels > 1, numSamples);

    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->snapToZero();
}
