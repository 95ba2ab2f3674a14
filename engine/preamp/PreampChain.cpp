#include "PreampChain.h"

#include "../dsp/KernelVersions.h"

using SimdMath::Vec;
using SimdMath::IVec;

namespace
{
using Type = PreampChain::Filter::Type;
constexpr int anyType = -1; // the filter's own type, looked up per sample

template <int kind>
inline Vec filterSample (PreampChain::Filter& filter, Vec x) noexcept
{
    if constexpr (kind == anyType) return filter.processSample (x);
    else return filter.processSampleAs<(Type) kind> (x);
}

// Two consecutive samples [L(t), R(t), L(t+1), R(t+1)] through a filter, one after the other.
template <int kind>
inline Vec filterPair (PreampChain::Filter& filter, Vec x) noexcept
{
    const Vec now = filterSample<kind> (filter, x);
   #if defined (__clang__) // no __builtin_shuffle there; the sanitizer and fuzz builds use clang
    const Vec next = filterSample<kind> (filter, __builtin_shufflevector (x, x, 2, 3, 2, 3));
    return __builtin_shufflevector (now, next, 0, 1, 4, 5);
   #else
    const Vec next = filterSample<kind> (filter, __builtin_shuffle (x, IVec { 2, 3, 2, 3 }));
    return __builtin_shuffle (now, next, IVec { 0, 1, 4, 5 });
   #endif
}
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

namespace
{
template <int kind1, int kind2, int kind3>
forcedinline void processSamples (PreampChain::Filter& preampHighPass, PreampChain::Filter& preampLowPassA,
                                  PreampChain::Filter& preampLowPassB, float gain,
                                  float* left, float* right, bool stereo, size_t numSamples) noexcept
{
    using Filter = PreampChain::Filter;

    const Vec g = SimdMath::splat (gain);

    // Local copies: stores to the sample arrays could otherwise alias the filter states and
    // force them through memory on every sample.
    Filter highPass = preampHighPass, lowPassA = preampLowPassA, lowPassB = preampLowPassB;

    auto load = [&] (size_t pair) { return Vec { left[2 * pair], right[2 * pair], left[2 * pair + 1], right[2 * pair + 1] }; };
    auto store = [&] (size_t pair, Vec y)
    {
        left[2 * pair] = y[0];
        left[2 * pair + 1] = y[2];
        if (stereo)
        {
            right[2 * pair] = y[1];
            right[2 * pair + 1] = y[3];
        }
    };

    auto stage1 = [&] (Vec x) { return PreampChain::shaperSoft (filterPair<kind1> (highPass, x * g)); };
    auto stage2 = [&] (Vec x) { return PreampChain::shaperExp (filterPair<kind2> (lowPassA, x)); };
    auto stage3 = [&] (Vec x) { return PreampChain::shaperHard (filterPair<kind3> (lowPassB, x)); };

    // Each stage's filter recursion and shaper make a long chain of dependent operations.
    // Skewing the stages, so that one iteration runs pair k through the first stage, pair k-2
    // through the second and pair k-4 through the third, lets the three run side by side, with
    // an iteration of slack between a stage and the next.
    const size_t numPairs = numSamples / 2;
    Vec a1 {}, a2 {}, b1 {}, b2 {};

    for (size_t k = 0; k < numPairs + 4; ++k)
    {
        Vec c {}, b {}, a {};
        if (k >= 4)                      c = stage3 (b2);
        if (k >= 2 && k < numPairs + 2)  b = stage2 (a2);
        if (k < numPairs)                a = stage1 (load (k));

        a2 = a1; a1 = a;
        b2 = b1; b1 = b;
        if (k >= 4)
            store (k - 4, c);
    }

    if (const size_t i = 2 * numPairs; i < numSamples)
    {
        Vec x = Vec { left[i], right[i], 0.0f, 0.0f } * g;
        x = PreampChain::shaperSoft (filterSample<kind1> (highPass, x));
        x = PreampChain::shaperExp (filterSample<kind2> (lowPassA, x));
        x = PreampChain::shaperHard (filterSample<kind3> (lowPassB, x));
        left[i] = x[0];
        if (stereo)
            right[i] = x[1];
    }

    preampHighPass = highPass;
    preampLowPassA = lowPassA;
    preampLowPassB = lowPassB;
}

// The chain as the preamp sets it up (high-pass, low-pass, low-pass), and any other types.
forcedinline void processUsualTypes (PreampChain::Filter& a, PreampChain::Filter& b, PreampChain::Filter& c,
                                     float gain, float* left, float* right, bool stereo, size_t n) noexcept
{
    processSamples<(int) Type::highpass, (int) Type::lowpass, (int) Type::lowpass> (a, b, c, gain, left, right, stereo, n);
}

forcedinline void processAnyTypes (PreampChain::Filter& a, PreampChain::Filter& b, PreampChain::Filter& c,
                                   float gain, float* left, float* right, bool stereo, size_t n) noexcept
{
    processSamples<anyType, anyType, anyType> (a, b, c, gain, left, right, stereo, n);
}
} // namespace

void PreampChain::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const size_t numSamples = block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    // A mono block runs in the left lanes; the right lanes carry a copy that is never stored.
    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : left;

    if (preampHighPass.getType() == Type::highpass && preampLowPassA.getType() == Type::lowpass
        && preampLowPassB.getType() == Type::lowpass)
        KernelVersions::run<processUsualTypes> (preampHighPass, preampLowPassA, preampLowPassB, preampGain, left, right, numChannels > 1, numSamples);
    else
        KernelVersions::run<processAnyTypes> (preampHighPass, preampLowPassA, preampLowPassB, preampGain, left, right, numChannels > 1, numSamples);

    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->snapToZero();
}
