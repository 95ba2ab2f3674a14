#include "VoicingFilters.h"

#include "dsp/KernelVersions.h"

namespace
{
using Type = juce::dsp::StateVariableTPTFilterType;
using SimdMath::Vec;
using SimdMath::IVec;

// The seven filters run as a systolic line: on tick t filter k takes sample t - k, which
// filter k - 1 gave out on the tick before. Within a tick the filters do not wait for one
// another, so they go two to a vector, [L, R] of one in lanes 0-1 and of another in lanes
// 2-3: the high-pass and the first low-pass, peaks 0 and 1, peaks 2 and 3, and the second
// low-pass alone. Each lane does the arithmetic of its filter's own processSample, so the
// samples are the same; a sample leaves the line six ticks after it entered.

struct TptPair
{
    Vec g, h, gPlusR2, s1, s2;
    IVec highPassLanes; // the others give the low-pass output

    forcedinline Vec process (Vec x) noexcept
    {
        const Vec yHP = h * (x - s1 * gPlusR2 - s2);
        const Vec yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const Vec yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return SimdMath::select (highPassLanes, yHP, yLP);
    }

    forcedinline void keepWhere (IVec idle, const TptPair& before) noexcept
    {
        s1 = SimdMath::select (idle, before.s1, s1);
        s2 = SimdMath::select (idle, before.s2, s2);
    }
};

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

    forcedinline void keepWhere (IVec idle, const BiquadPair& before) noexcept
    {
        v1 = SimdMath::select (idle, before.v1, v1);
        v2 = SimdMath::select (idle, before.v2, v2);
    }
};

// Lanes 0-1 from a's lanes 0-1, lanes 2-3 from b's lanes 0-1, and back.
inline Vec pairUp (Vec a, Vec b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }

TptPair pack (const StereoFilters::TptFilter& a, const StereoFilters::TptFilter* b, bool aIsHighPass)
{
    auto lanes = [] (float x, float y) { return Vec { x, x, y, y }; };
    const float bG = b != nullptr ? b->getCoefficients().g : 0.0f, bH = b != nullptr ? b->getCoefficients().h : 0.0f;
    const float bR = b != nullptr ? b->getCoefficients().gPlusR2 : 0.0f;
    const Vec zero {};
    return { lanes (a.getCoefficients().g, bG), lanes (a.getCoefficients().h, bH), lanes (a.getCoefficients().gPlusR2, bR),
             pairUp (a.getState1(), b != nullptr ? b->getState1() : zero), pairUp (a.getState2(), b != nullptr ? b->getState2() : zero),
             IVec { -(int) aIsHighPass, -(int) aIsHighPass, 0, 0 } };
}

BiquadPair pack (const StereoFilters::Biquad& a, const StereoFilters::Biquad& b)
{
    const auto ca = a.getCoefficients(), cb = b.getCoefficients();
    auto lanes = [&] (size_t k) { return Vec { ca[k], ca[k], cb[k], cb[k] }; };
    return { lanes (0), lanes (1), lanes (2), lanes (3), lanes (4),
             pairUp (a.getState1(), b.getState1()), pairUp (a.getState2(), b.getState2()) };
}

// [L, R] of lanes 2-3 as lanes 0-1, the rest cleared.
inline Vec upper (Vec v) noexcept { return __builtin_shufflevector (v, Vec {}, 2, 3, 4, 5); }
inline Vec lower (Vec v) noexcept { return __builtin_shufflevector (v, Vec {}, 0, 1, 4, 5); }

// With `followers`, four more biquads (the tone stack) extend the line in two more pairs:
// follower f takes the sample the second low-pass gave out on the tick before, or follower
// f - 1 did, as filters 7 to 10 of the line.
template <bool followers>
struct Line
{
    TptPair highAndLow1, low2;
    BiquadPair peaks01, peaks23;
    Vec outHighAndLow1 {}, outPeaks01 {}, outPeaks23 {}, outLow2 {};
    BiquadPair after01 {}, after23 {};
    Vec outAfter01 {}, outAfter23 {};

    static constexpr int length = followers ? 11 : 7;
    static constexpr int numPairs = followers ? 6 : 4;

    // One tick with `x` entering; `idle`, when masked, marks per pair the lanes whose filter
    // has no sample on this tick and keeps their states. Gives the line's output in lanes 0-1.
    template <bool masked>
    forcedinline Vec tick (Vec x, const std::array<IVec, numPairs>& idle) noexcept
    {
        const Line before = *this;
        const Vec inHighAndLow1 = __builtin_shufflevector (x, outPeaks23, 0, 1, 6, 7);
        const Vec inPeaks01 = pairUp (outHighAndLow1, outPeaks01);
        const Vec inPeaks23 = __builtin_shufflevector (outPeaks01, outPeaks23, 2, 3, 4, 5);
        const Vec inLow2 = upper (outHighAndLow1);
        const Vec inAfter01 = pairUp (outLow2, outAfter01);
        const Vec inAfter23 = __builtin_shufflevector (outAfter01, outAfter23, 2, 3, 4, 5);

        outHighAndLow1 = highAndLow1.process (inHighAndLow1);
        outPeaks01 = peaks01.process (inPeaks01);
        outPeaks23 = peaks23.process (inPeaks23);
        outLow2 = low2.process (inLow2);
        if constexpr (followers)
        {
            outAfter01 = after01.process (inAfter01);
            outAfter23 = after23.process (inAfter23);
        }

        if constexpr (masked)
        {
            highAndLow1.keepWhere (idle[0], before.highAndLow1);
            peaks01.keepWhere (idle[1], before.peaks01);
            peaks23.keepWhere (idle[2], before.peaks23);
            low2.keepWhere (idle[3], before.low2);
            if constexpr (followers)
            {
                after01.keepWhere (idle[4], before.after01);
                after23.keepWhere (idle[5], before.after23);
            }
        }
        if constexpr (followers)
            return upper (outAfter23);
        else
            return outLow2;
    }
};

// The idle lanes of each pair on tick t of a block of n samples: filter k works on sample t - k.
template <int numPairs>
inline std::array<IVec, numPairs> idleLanes (int t, int n) noexcept
{
    auto idle = [t, n] (int k) { return -(int) (t - k < 0 || t - k >= n); };
    std::array<IVec, numPairs> lanes { IVec { idle (0), idle (0), idle (5), idle (5) }, IVec { idle (1), idle (1), idle (2), idle (2) },
                                       IVec { idle (3), idle (3), idle (4), idle (4) }, IVec { idle (6), idle (6), -1, -1 } };
    if constexpr (numPairs > 4)
    {
        lanes[4] = IVec { idle (7), idle (7), idle (8), idle (8) };
        lanes[5] = IVec { idle (9), idle (9), idle (10), idle (10) };
    }
    return lanes;
}

template <bool stereo, bool followers>
forcedinline void processSamples (VoicingFilters& chain, VoicingFilters::Followers* after, float* left, float* right, int numSamples) noexcept
{
    using L = Line<followers>;
    L line { pack (chain.highPass, &chain.lowPass1, true), pack (chain.lowPass2, nullptr, false),
             pack (chain.peaks[0], chain.peaks[1]), pack (chain.peaks[2], chain.peaks[3]) };
    if constexpr (followers)
    {
        line.after01 = pack ((*after)[0], (*after)[1]);
        line.after23 = pack ((*after)[2], (*after)[3]);
    }

    constexpr int delay = L::length - 1;
    const int numTicks = numSamples + delay;
    const int steadyEnd = juce::jmax (delay, numSamples); // ticks [delay, numSamples) need no mask
    const std::array<IVec, L::numPairs> none {};

    auto input = [&] (int t) { return t < numSamples ? StereoFilters::gather<stereo> (left, right, t) : Vec {}; };
    auto output = [&] (int t, Vec y) { if (t >= delay) StereoFilters::scatter<stereo> (y, left, right, t - delay); };

    int t = 0;
    for (; t < juce::jmin (delay, numTicks); ++t)
        output (t, line.template tick<true> (input (t), idleLanes<L::numPairs> (t, numSamples)));
    for (; t < steadyEnd; ++t)
        output (t, line.template tick<false> (StereoFilters::gather<stereo> (left, right, t), none));
    for (; t < numTicks; ++t)
        output (t, line.template tick<true> (input (t), idleLanes<L::numPairs> (t, numSamples)));

    chain.highPass.setStates (lower (line.highAndLow1.s1), lower (line.highAndLow1.s2));
    chain.lowPass1.setStates (upper (line.highAndLow1.s1), upper (line.highAndLow1.s2));
    chain.lowPass2.setStates (lower (line.low2.s1), lower (line.low2.s2));
    chain.peaks[0].setStates (lower (line.peaks01.v1), lower (line.peaks01.v2));
    chain.peaks[1].setStates (upper (line.peaks01.v1), upper (line.peaks01.v2));
    chain.peaks[2].setStates (lower (line.peaks23.v1), lower (line.peaks23.v2));
    chain.peaks[3].setStates (upper (line.peaks23.v1), upper (line.peaks23.v2));
    if constexpr (followers)
    {
        (*after)[0].setStates (lower (line.after01.v1), lower (line.after01.v2));
        (*after)[1].setStates (upper (line.after01.v1), upper (line.after01.v2));
        (*after)[2].setStates (lower (line.after23.v1), lower (line.after23.v2));
        (*after)[3].setStates (upper (line.after23.v1), upper (line.after23.v2));
    }
}

using Followers = VoicingFilters::Followers;
forcedinline void processStereo (VoicingFilters& c, Followers* f, float* l, float* r, int n) noexcept { processSamples<true, false> (c, f, l, r, n); }
forcedinline void processMono (VoicingFilters& c, Followers* f, float* l, float* r, int n) noexcept { processSamples<false, false> (c, f, l, r, n); }
forcedinline void processStereoThen (VoicingFilters& c, Followers* f, float* l, float* r, int n) noexcept { processSamples<true, true> (c, f, l, r, n); }
forcedinline void processMonoThen (VoicingFilters& c, Followers* f, float* l, float* r, int n) noexcept { processSamples<false, true> (c, f, l, r, n); }
} // namespace

VoicingFilters::VoicingFilters() noexcept
{
    highPass.setType (Type::highpass);
    lowPass1.setType (Type::lowpass);
    lowPass2.setType (Type::lowpass);
}

void VoicingFilters::process (juce::dsp::AudioBlock<float> block) noexcept
{
    run (block, nullptr);
}

void VoicingFilters::processThen (juce::dsp::AudioBlock<float> block, Followers& after) noexcept
{
    run (block, &after);
}

void VoicingFilters::run (juce::dsp::AudioBlock<float> block, Followers* after) noexcept
{
    const auto numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    const bool mono = right == nullptr;
    const VoicingFilters before = mono ? *this : VoicingFilters {};
    Followers afterBefore;
    if (mono && after != nullptr)
        afterBefore = *after;

    if (mono)
    {
        if (after == nullptr) KernelVersions::run<processMono> (*this, after, left, right, numSamples);
        else                  KernelVersions::run<processMonoThen> (*this, after, left, right, numSamples);
    }
    else
    {
        if (after == nullptr) KernelVersions::run<processStereo> (*this, after, left, right, numSamples);
        else                  KernelVersions::run<processStereoThen> (*this, after, left, right, numSamples);
    }

    endBlock (mono ? before : *this, mono);
    if (after != nullptr)
        for (size_t f = 0; f < after->size(); ++f)
            StereoFilters::endBlock ((*after)[f], mono ? afterBefore[f] : (*after)[f], mono);
}

void VoicingFilters::endBlock (const VoicingFilters& before, bool mono) noexcept
{
    StereoFilters::endBlock (highPass, before.highPass, mono);
    for (size_t p = 0; p < peaks.size(); ++p)
        StereoFilters::endBlock (peaks[p], before.peaks[p], mono);
    StereoFilters::endBlock (lowPass1, before.lowPass1, mono);
    StereoFilters::endBlock (lowPass2, before.lowPass2, mono);
}
