#pragma once

#include "SimdMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// Second-order filters that run the left and right channels side by side in the lanes of one
// vector, [L, R, -, -], so that a chain of them is one loop over the block. Each computes the
// framework filter it stands for with the same operations in the same order, so results are
// identical sample for sample; none of them locks.
namespace StereoFilters
{
    using SimdMath::Vec;

    // Both channels of sample i as [L, R, 0, 0]; a missing right channel reads as 0.
    inline Vec gather (const float* left, const float* right, int i) noexcept
    {
        return Vec { left[i], right != nullptr ? right[i] : 0.0f, 0.0f, 0.0f };
    }

    inline void scatter (Vec v, float* left, float* right, int i) noexcept
    {
        left[i] = v[0];
        if (right != nullptr)
            right[i] = v[1];
    }

    // The same for a loop built for one case: without the test of `right` on every sample.
    template <bool stereo>
    inline Vec gather (const float* left, const float* right, int i) noexcept
    {
        return Vec { left[i], stereo ? right[i] : 0.0f, 0.0f, 0.0f };
    }

    template <bool stereo>
    inline void scatter (Vec v, float* left, float* right, int i) noexcept
    {
        left[i] = v[0];
        if constexpr (stereo)
            right[i] = v[1];
    }

    // The framework's snap-to-zero of filter states: values within +-1e-8 become 0.
    inline Vec snapToZero (Vec v) noexcept
    {
        const SimdMath::IVec small = ! (v < -1.0e-8f || v > 1.0e-8f);
        return SimdMath::select (small, SimdMath::splat (0.0f), v);
    }

    // juce::dsp::StateVariableTPTFilter<float>.
    class TptFilter
    {
    public:
        using Type = juce::dsp::StateVariableTPTFilterType;

        void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; reset(); update(); }
        void reset() noexcept { s1 = s2 = Vec {}; }
        void setType (Type newType) noexcept { type = newType; }
        void setCutoffFrequency (float hz) noexcept { cutoff = hz; update(); }
        void setResonance (float newResonance) noexcept { resonance = newResonance; update(); }

        Type getType() const noexcept { return type; }
        float getCutoffFrequency() const noexcept { return cutoff; }

        inline Vec processSample (Vec x) noexcept
        {
            switch (type)
            {
                case Type::highpass: return processSampleAs<Type::highpass> (x);
                case Type::bandpass: return processSampleAs<Type::bandpass> (x);
                case Type::lowpass:
                default:             return processSampleAs<Type::lowpass> (x);
            }
        }

        // processSample for a filter known to be of type `kind`, without the dispatch.
        template <Type kind>
        inline Vec processSampleAs (Vec x) noexcept
        {
            const Vec yHP = h * (x - s1 * gPlusR2 - s2);
            const Vec yBP = yHP * g + s1;
            s1 = yHP * g + yBP;
            const Vec yLP = yBP * g + s2;
            s2 = yBP * g + yLP;

            if constexpr (kind == Type::highpass) return yHP;
            else if constexpr (kind == Type::bandpass) return yBP;
            else return yLP;
        }

        void snapToZero() noexcept { s1 = StereoFilters::snapToZero (s1); s2 = StereoFilters::snapToZero (s2); }

        // For kernels that step several filters side by side in the lanes of wider vectors.
        struct Coefficients { float g, h, gPlusR2; };
        Coefficients getCoefficients() const noexcept { return { g, h, gPlusR2 }; }
        Vec getState1() const noexcept { return s1; }
        Vec getState2() const noexcept { return s2; }
        void setStates (Vec newS1, Vec newS2) noexcept { s1 = newS1; s2 = newS2; }

        // A mono block must leave the right channel's state alone.
        void keepRightState (const TptFilter& before) noexcept { s1[1] = before.s1[1]; s2[1] = before.s2[1]; }

    private:
        void update() noexcept
        {
            g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
            const auto R2 = static_cast<float> (1.0 / resonance);
            h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
            gPlusR2 = g + R2; // juce::dsp::StateVariableTPTFilter sums these per sample, in float
        }

        Type type = Type::lowpass;
        float cutoff = 1000.0f;
        float resonance = (float) (1.0 / std::sqrt (2.0));
        double sampleRate = 44100.0;
        float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
        Vec s1 {}, s2 {};
    };

    // A normalised biquad in transposed direct form II, as juce::IIRFilter and
    // juce::dsp::IIR::Filter<float> (order 2) compute it. Inactive (a pass-through) until it
    // first receives coefficients, like juce::IIRFilter.
    class Biquad
    {
    public:
        // b0, b1, b2, a1, a2 (a0 already divided out).
        void setCoefficients (const float* c) noexcept
        {
            b0 = c[0]; b1 = c[1]; b2 = c[2]; a1 = c[3]; a2 = c[4];
            active = true;
        }

        void setCoefficients (const juce::IIRCoefficients& c) noexcept { setCoefficients (c.coefficients); }
        void reset() noexcept { v1 = v2 = Vec {}; }
        bool isActive() const noexcept { return active; }

        inline Vec processSample (Vec in) noexcept
        {
            const Vec out = in * b0 + v1;
            v1 = in * b1 - out * a1 + v2;
            v2 = in * b2 - out * a2;
            return out;
        }

        void snapToZero() noexcept { v1 = StereoFilters::snapToZero (v1); v2 = StereoFilters::snapToZero (v2); }

        // For kernels that run several filters in the lanes of one vector: b0, b1, b2, a1, a2.
        std::array<float, 5> getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }
        Vec getState1() const noexcept { return v1; }
        Vec getState2() const noexcept { return v2; }
        void setStates (Vec newV1, Vec newV2) noexcept { v1 = newV1; v2 = newV2; }

        void keepRightState (const Biquad& before) noexcept { v1[1] = before.v1[1]; v2[1] = before.v2[1]; }

    private:
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        Vec v1 {}, v2 {};
        bool active = false;
    };

    // The end of a block as the framework's filters have it: states snapped to zero. After a
    // mono block the right lane goes back to `before`: the framework's right-channel filter
    // never saw that block.
    template <typename Filter>
    inline void endBlock (Filter& filter, const Filter& before, bool mono) noexcept
    {
        filter.snapToZero();
        if (mono)
            filter.keepRightState (before);
    }

    // Biquads in series over a block: the left channel in lane 0 and, when `right` is not null,
    // the right channel in lane 1. Without a right channel its states stay as they were.
    // Defined for the tone stack's four and the equaliser's ten.
    template <size_t N>
    void processSeries (std::array<Biquad, N>& filters, float* left, float* right, int numSamples) noexcept;
}
