#include "PreampChain.h"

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

Vec PreampChain::shapeSoft (Vec x) noexcept
{
    return SimdMath::tanh (x + 0.1f * x * x);
}

Vec PreampChain::shapeExponential (Vec x) noexcept
{
    // 1 - e^-a for a > 0 and e^a - 1 = -(1 - e^-|a|) otherwise, subtracting from 1 as the
    // original does, so that small values round the way they did there.
    const Vec a = 2.0f * x;
    return SimdMath::copySign (1.0f - SimdMath::expNonPositive (-SimdMath::abs (a)), a);
}

Vec PreampChain::shapeHard (Vec x) noexcept
{
    // tanh (y) for y > 0, 1.1 tanh (0.8 y) otherwise: for positive y the larger of y and 0.8 y is
    // y, for negative y it is 0.8 y; the sign of tanh picks 1.1 t the same way.
    const Vec y = 2.5f * x;
    const Vec t = SimdMath::tanh (SimdMath::max (y, 0.8f * y));
    return SimdMath::min (t, 1.1f * t);
}

void PreampChain::prepare (const juce::dsp::ProcessSpec& oversampledSpec) noexcept
{
    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->prepare (oversampledSpec.sampleRate);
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

    if (preampHighPass.getType() == Type::highpass && preampLowPassA.getType() == Type::lowpass
        && preampLowPassB.getType() == Type::lowpass)
        processSamples<(int) Type::highpass, (int) Type::lowpass, (int) Type::lowpass> (left, right, numChannels > 1, numSamples);
    else
        processSamples<anyType, anyType, anyType> (left, right, numChannels > 1, numSamples);

    for (auto* filter : { &preampHighPass, &preampLowPassA, &preampLowPassB })
        filter->snapToZero();
}

template <int kind1, int kind2, int kind3>
void PreampChain::processSamples (float* left, float* right, bool stereo, size_t numSamples) noexcept
{
    const Vec g = SimdMath::splat (gain);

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

    auto stage1 = [&] (Vec x) { return shapeSoft (filterPair<kind1> (preampHighPass, x * g)); };
    auto stage2 = [&] (Vec x) { return shapeExponential (filterPair<kind2> (preampLowPassA, x)); };
    auto stage3 = [&] (Vec x) { return shapeHard (filterPair<kind3> (preampLowPassB, x)); };

    // Each filter's recursion is a long chain of dependent operations. Skewing the stages, so
    // that one iteration runs pair k through the first stage, pair k-1 through the second and
    // pair k-2 through the third, lets the three chains run side by side.
    const size_t numPairs = numSamples / 2;
    Vec a {}, b {};

    if (numPairs >= 1) a = stage1 (load (0));
    if (numPairs >= 2) { b = stage2 (a); a = stage1 (load (1)); }

    for (size_t k = 2; k < numPairs; ++k)
    {
        const Vec c = stage3 (b);
        b = stage2 (a);
        a = stage1 (load (k));
        store (k - 2, c);
    }

    if (numPairs >= 2) store (numPairs - 2, stage3 (b));
    if (numPairs >= 1) store (numPairs - 1, stage3 (stage2 (a)));

    if (const size_t i = 2 * numPairs; i < numSamples)
    {
        Vec x = Vec { left[i], right[i], 0.0f, 0.0f } * g;
        x = shapeSoft (filterSample<kind1> (preampHighPass, x));
        x = shapeExponential (filterSample<kind2> (preampLowPassA, x));
        x = shapeHard (filterSample<kind3> (preampLowPassB, x));
        left[i] = x[0];
        if (stereo)
            right[i] = x[1];
    }
}
