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
constexpr int lineLength = 7;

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

struct Line
{
    TptPair highAndLow1, low2;
    BiquadPair peaks01, peaks23;
    Vec outHighAndLow1 {}, outPeaks01 {}, outPeaks23 {}, outLow2 {};

    // One tick with `x` entering; `idle`, when masked, marks per pair the lanes whose filter
    // has no sample on this tick and keeps their states.
    template <bool masked>
    forcedinline Vec tick (Vec x, const std::array<IVec, 4>& idle) noexcept
    {
        const Line before = *this;
        const Vec inHighAndLow1 = __builtin_shufflevector (x, outPeaks23, 0, 1, 6, 7);
        const Vec inPeaks01 = pairUp (outHighAndLow1, outPeaks01);
        const Vec inPeaks23 = __builtin_shufflevector (outPeaks01, outPeaks23, 2, 3, 4, 5);
        const Vec inLow2 = upper (outHighAndLow1);

        outHighAndLow1 = highAndLow1.process (inHighAndLow1);
        outPeaks01 = peaks01.process (inPeaks01);
        outPeaks23 = peaks23.process (inPeaks23);
        outLow2 = low2.process (inLow2);

        if constexpr (masked)
        {
            highAndLow1.keepWhere (idle[0], before.highAndLow1);
            peaks01.keepWhere (idle[1], before.peaks01);
            peaks23.keepWhere (idle[2], before.peaks23);
            low2.keepWhere (idle[3], before.low2);
        }
        return outLow2;
    }
};

// The idle lanes of each pair on tick t of a block of n samples: filter k works on sample t - k.
inline std::array<IVec, 4> idleLanes (int t, int n) noexcept
{
    auto idle = [t, n] (int k) { return -(int) (t - k < 0 || t - k >= n); };
    return { IVec { idle (0), idle (0), idle (5), idle (5) }, IVec { idle (1), idle (1), idle (2), idle (2) },
             IVec { idle (3), idle (3), idle (4), idle (4) }, IVec { idle (6), idle (6), -1, -1 } };
}

template <bool stereo>
forcedinline void processSamples (VoicingFilters& chain, float* left, float* right, int numSamples) noexcept
{
    Line line { pack (chain.highPass, &chain.lowPass1, true), pack (chain.lowPass2, nullptr, false),
                pack (chain.peaks[0], chain.peaks[1]), pack (chain.peaks[2], chain.peaks[3]) };

    constexpr int delay = lineLength - 1;
    const int numTicks = numSamples + delay;
    const int steadyEnd = juce::jmax (delay, numSamples); // ticks [delay, numSamples) need no mask
    const std::array<IVec, 4> none {};

    auto input = [&] (int t) { return t < numSamples ? StereoFilters::gather<stereo> (left, right, t) : Vec {}; };
    auto output = [&] (int t, Vec y) { if (t >= delay) StereoFilters::scatter<stereo> (y, left, right, t - delay); };

    int t = 0;
    for (; t < juce::jmin (delay, numTicks); ++t)
        output (t, line.tick<true> (input (t), idleLanes (t, numSamples)));
    for (; t < steadyEnd; ++t)
        output (t, line.tick<false> (StereoFilters::gather<stereo> (left, right, t), none));
    for (; t < numTicks; ++t)
        output (t, line.tick<true> (input (t), idleLanes (t, numSamples)));

    chain.highPass.setStates (lower (line.highAndLow1.s1), lower (line.highAndLow1.s2));
    chain.lowPass1.setStates (upper (line.highAndLow1.s1), upper (line.highAndLow1.s2));
    chain.lowPass2.setStates (lower (line.low2.s1), lower (line.low2.s2));
    chain.peaks[0].setStates (lower (line.peaks01.v1), lower (line.peaks01.v2));
    chain.peaks[1].setStates (upper (line.peaks01.v1), upper (line.peaks01.v2));
    chain.peaks[2].setStates (lower (line.peaks23.v1), lower (line.peaks23.v2));
    chain.peaks[3].setStates (upper (line.peaks23.v1), upper (line.peaks23.v2));
}

forcedinline void processStereo (VoicingFilters& c, float* l, float* r, int n) noexcept { processSamples<true> (c, l, r, n); }
forcedinline void processMono (VoicingFilters& c, float* l, float* r, int n) noexcept { processSamples<false> (c, l, r, n); }
} // namespace

VoicingFilters::VoicingFilters() noexcept
{
    highPass.setType (Type::highpass);
    lowPass1.setType (Type::lowpass);
    lowPass2.setType (Type::lowpass);
}

void VoicingFilters::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    const bool mono = right == nullptr;
    if (mono)
    {
        const VoicingFilters before = *this;
        KernelVersions::run<processMono> (*this, left, right, numSamples);
        endBlock (before, true);
    }
    else
    {
        KernelVersions::run<processStereo> (*this, left, right, numSamples);
        endBlock (*this, false);
    }
}

void VoicingFilters::endBlock (const VoicingFilters& before, bool mono) noexcept
{
    StereoFilters::endBlock (highPass, before.highPass, mono);
    for (size_t p = 0; p < peaks.size(); ++p)
        StereoFilters::endBlock (peaks[p], before.peaks[p], mono);
    StereoFilters::endBlock (lowPass1, before.lowPass1, mono);
    StereoFilters::endBlock (lowPass2, before.lowPass2, mono);
}
