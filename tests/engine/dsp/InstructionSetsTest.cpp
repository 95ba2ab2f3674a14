// Every build of every hot kernel (dsp/KernelVersions.h) against the baseline build, through the
// stages that call them: the same input must give the same samples, bit for bit. Each wider
// instruction set this machine runs is checked; the others are reported as skipped.
#include "StageTestSupport.h"
#include "cabinet/Cabinet.h"
#include "cabinet/ConvolutionKernels.h"
#include "cabinet/VoicingFilters.h"
#include "dsp/InstructionSets.h"
#include "dsp/StereoFilters.h"
#include "pedals/chorus/ChorusPedal.h"
#include "pedals/compressor/CompressorPedal.h"
#include "pedals/delay/DelayPedal.h"
#include "preamp/Preamp.h"
#include "preamp/PreampChain.h"
#include "reverb/StereoReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
using stage_testing::processInBlocks;
using stage_testing::specOf;

// The kernels run `set` while this lives.
struct RunningSet
{
    explicit RunningSet (InstructionSet set) : ok (InstructionSets::use (set)) {}
    ~RunningSet() { InstructionSets::use (before); }
    const InstructionSet before = InstructionSets::active();
    const bool ok;
};

juce::AudioBuffer<float> noise (int channels, int length, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, uniform (random));
    return b;
}

// Plucks fading into silence, so that the filters' and reverb's tails reach their denormal and
// snap-to-zero guards too.
juce::AudioBuffer<float> plucksThenSilence (int channels, int length)
{
    auto b = noise (channels, length, 7u);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, b.getSample (ch, i) * std::exp (-8.0f * (float) (i % (length / 2)) / (float) length)
                                    * (i < 3 * length / 4 ? 1.0f : 0.0f));
    return b;
}

// The first sample whose bits differ, as "channel:index", or "" when none does.
std::string firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return "shape";
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                return std::to_string (ch) + ":" + std::to_string (i) + " (" + std::to_string (a.getSample (ch, i))
                     + " against " + std::to_string (b.getSample (ch, i)) + ")";
    return {};
}

// A stage made afresh, fed the input in uneven blocks; returns its output.
struct Case
{
    const char* name;
    int channels;
    std::function<void (juce::AudioBuffer<float>&)> process;
};

constexpr double rate = 48000.0;
constexpr int blockSizes[] { 128, 37, 1, 512 };

template <typename Stage>
void inUnevenBlocks (Stage& stage, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    int start = 0;
    for (int k = 0; start < buffer.getNumSamples(); ++k)
    {
        const int n = juce::jmin (blockSizes[k % 4], buffer.getNumSamples() - start);
        stage.process (whole.getSubBlock ((size_t) start, (size_t) n));
        start += n;
    }
}

template <typename Pedal, typename Params>
std::function<void (juce::AudioBuffer<float>&)> pedal (Params params)
{
    return [params] (juce::AudioBuffer<float>& b)
    {
        Pedal p;
        p.prepare (specOf (rate, 512, b.getNumChannels()));
        p.setParameters (params);
        inUnevenBlocks (p, b);
    };
}

std::function<void (juce::AudioBuffer<float>&)> reverb()
{
    return [] (juce::AudioBuffer<float>& b)
    {
        StereoReverb r;
        r.prepare (specOf (rate, 512, b.getNumChannels()));
        StereoReverb::Parameters p;
        p.roomSize = 0.8f;
        p.damping = 0.3f;
        p.wetLevel = 0.5f;
        p.width = 0.7f;
        r.setParameters (p);
        inUnevenBlocks (r, b);
    };
}

template <size_t N>
std::function<void (juce::AudioBuffer<float>&)> biquads()
{
    return [] (juce::AudioBuffer<float>& b)
    {
        std::array<StereoFilters::Biquad, N> filters;
        for (size_t f = 0; f < N; ++f)
            filters[f].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, 100.0 * (double) (f + 1) * (double) (f + 1),
                                                                               0.7, 0.3f + 0.4f * (float) f));
        float* right = b.getNumChannels() > 1 ? b.getWritePointer (1) : nullptr;
        for (int start = 0, k = 0; start < b.getNumSamples(); ++k)
        {
            const int n = juce::jmin (blockSizes[k % 4], b.getNumSamples() - start);
            StereoFilters::processSeries (filters, b.getWritePointer (0) + start, right != nullptr ? right + start : nullptr, n);
            start += n;
        }
    };
}

std::function<void (juce::AudioBuffer<float>&)> voicing (int choice)
{
    return [choice] (juce::AudioBuffer<float>& b)
    {
        VoicingFilters filters;
        Cabinet::designVoicing (filters, choice, rate);
        inUnevenBlocks (filters, b);
    };
}

// The preamp as the amplifier sets it up: the oversampler around the usual filter types.
std::function<void (juce::AudioBuffer<float>&)> preamp (float gainDb)
{
    return [gainDb] (juce::AudioBuffer<float>& b)
    {
        Preamp p;
        p.prepare (specOf (rate, 512, b.getNumChannels()));
        p.setParameters ({ gainDb });
        inUnevenBlocks (p, b);
    };
}

// The chain's other path, for filter types other than high-pass, low-pass, low-pass.
std::function<void (juce::AudioBuffer<float>&)> preampChainOtherTypes()
{
    return [] (juce::AudioBuffer<float>& b)
    {
        using Type = PreampChain::Filter::Type;
        PreampChain chain;
        chain.prepare (specOf (4.0 * rate, 2048, b.getNumChannels()));
        chain.setGainDecibels (12.0f);
        chain.preampHighPass.setType (Type::bandpass);
        chain.preampLowPassA.setType (Type::highpass);
        chain.preampLowPassB.setType (Type::bandpass);
        for (auto* f : { &chain.preampHighPass, &chain.preampLowPassA, &chain.preampLowPassB })
            f->setCutoffFrequency (2000.0f);
        inUnevenBlocks (chain, b);
    };
}

const std::vector<Case>& stageCases()
{
    static const std::vector<Case> cases {
        { "compressor, stereo", 2, pedal<CompressorPedal> (CompressorPedal::Params { -30.0f, 8.0f, 2.0f, 80.0f, 6.0f }) },
        { "compressor, mono", 1, pedal<CompressorPedal> (CompressorPedal::Params { -30.0f, 8.0f, 2.0f, 80.0f, 6.0f }) },
        { "chorus, stereo", 2, pedal<ChorusPedal> (ChorusPedal::Params { 3.0f, 1.0f, 20.0f, 0.6f, 0.5f }) },
        { "chorus, mono", 1, pedal<ChorusPedal> (ChorusPedal::Params { 3.0f, 1.0f, 20.0f, 0.6f, 0.5f }) },
        { "delay, stereo", 2, pedal<DelayPedal> (DelayPedal::Params { 3.7, 0.8f, 0.5f }) },
        { "delay, mono", 1, pedal<DelayPedal> (DelayPedal::Params { 123.4, 0.8f, 0.5f }) },
        { "reverb, stereo", 2, reverb() },
        { "reverb, mono", 1, reverb() },
        { "four biquads, stereo", 2, biquads<4>() },
        { "ten biquads, mono", 1, biquads<10>() },
        { "ten biquads, stereo", 2, biquads<10>() },
        { "cabinet voicing, stereo", 2, voicing (3) },
        { "cabinet voicing, mono", 1, voicing (7) },
        { "preamp and oversampler, stereo", 2, preamp (30.0f) },
        { "preamp and oversampler, mono", 1, preamp (10.0f) },
        { "preamp chain, other filter types", 2, preampChainOtherTypes() },
    };
    return cases;
}

class InstructionSetEquivalence : public ::testing::TestWithParam<InstructionSet>
{
protected:
    void SetUp() override
    {
        if ((int) GetParam() > (int) InstructionSets::supported())
            GTEST_SKIP() << "this machine does not run " << InstructionSets::name (GetParam()) << " (the widest it runs is "
                         << InstructionSets::name (InstructionSets::supported()) << ")";
    }
};

TEST_P (InstructionSetEquivalence, StagesGiveTheBaselineSamples)
{
    for (const auto& c : stageCases())
    {
        SCOPED_TRACE (c.name);
        const auto input = plucksThenSilence (c.channels, 9000);

        juce::AudioBuffer<float> baseline (input), wide (input);
        {
            const RunningSet running (InstructionSet::baseline);
            ASSERT_TRUE (running.ok);
            c.process (baseline);
        }
        {
            const RunningSet running (GetParam());
            ASSERT_TRUE (running.ok);
            c.process (wide);
        }
        EXPECT_EQ (firstDifference (baseline, wide), "");
        EXPECT_NE (firstDifference (input, baseline), "") << "the stage left its input as it was";
    }
}

// The convolver's kernels on lengths that leave every kind of remainder. Its AVX-512 build may
// fuse multiply-adds (engine/CMakeLists.txt): there the sums must agree to float rounding of
// their terms' magnitudes, elsewhere bit for bit.
TEST_P (InstructionSetEquivalence, ConvolutionKernelsGiveTheBaselineSamples)
{
    const bool mayFuse = GetParam() == InstructionSet::avx512;
    constexpr int taps = 61, stride = 2 * 1024, count = 5;

    for (int n : { 1, 15, 16, 17, 64, 100, 129, 1024 })
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const auto source = noise (1, 4 * stride * (count + 1), (unsigned) n);
        const float* data = source.getReadPointer (0);
        const int bins = (n + 15) / 16 * 16;

        // Each kernel's outputs, one vector per kernel, for one instruction set.
        auto outputs = [&] (InstructionSet set)
        {
            const RunningSet running (set);
            EXPECT_TRUE (running.ok);
            std::vector<std::vector<float>> out (6);

            out[0].assign ((size_t) n, 0.0f);
            ConvolutionKernels::direct (data, taps, data + 2 * taps, out[0].data(), n);

            out[1].assign (data + 3 * stride, data + 5 * stride); // a running sum to add to
            ConvolutionKernels::multiplyAddPartitions (out[1].data(), stride, data, 2, count, data + stride, stride, bins);

            out[2].assign (2 * (size_t) n, 0.0f);
            ConvolutionKernels::split (data, out[2].data(), out[2].data() + n, n);
            out[3].assign (2 * (size_t) n, 0.0f);
            ConvolutionKernels::interleave (data, data + n, out[3].data(), n);

            out[4].assign (data, data + n);
            std::vector<float> cleared (data + n, data + 2 * n);
            ConvolutionKernels::addAndClear (out[4].data(), cleared.data(), n);
            EXPECT_EQ (std::count (cleared.begin(), cleared.end(), 0.0f), n);

            out[5].assign (data, data + n);
            ConvolutionKernels::add (out[5].data(), data + 7 * n, n);
            return out;
        };

        const auto baseline = outputs (InstructionSet::baseline);
        const auto wide = outputs (GetParam());
        const char* names[] { "direct", "multiplyAddPartitions", "split", "interleave", "addAndClear", "add" };
        for (size_t k = 0; k < baseline.size(); ++k)
        {
            SCOPED_TRACE (names[k]);
            const bool fused = mayFuse && k < 2;
            // Each output is a sum of at most a few hundred products of values below 0.5.
            const float tolerance = 1.0e-4f;
            for (size_t i = 0; i < baseline[k].size(); ++i)
                if (fused ? std::abs (baseline[k][i] - wide[k][i]) > tolerance
                          : std::memcmp (&baseline[k][i], &wide[k][i], sizeof (float)) != 0)
                {
                    ADD_FAILURE() << "sample " << i << ": " << baseline[k][i] << " against " << wide[k][i];
                    break;
                }
        }
    }
}

// How each build of the convolver's kernels rounds, term by term: every product rounded on its
// own and added in tap (partition) order; where the build fuses multiply-adds (avx512) they
// fuse, except in direct's outputs past the last whole 16, whose first 8 * (taps / 8) products
// are rounded first. Each width and each remainder of outputs or bins must keep to it.
namespace rounding
{
float product (float a, float b)
{
    const volatile float p = a * b; // rounded here, whatever the compiler contracts
    return p;
}

// a * b + c rounded once. Not std::fma: MinGW-w64's float version is not correctly rounded.
// The product is exact in double and the sum is rounded to odd there, which then rounds to
// float as the exact sum would.
float fused (float a, float b, float c)
{
    const double p = (double) a * (double) b;
    double s = p + (double) c;
    const double pPart = s - (s - p), error = (p - pPart) + ((double) c - (s - pPart));
    if (error != 0.0)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &s, sizeof (s));
        if ((bits & 1u) == 0)
            bits = (error > 0.0) == (s > 0.0) ? bits + 1 : bits - 1;
        std::memcpy (&s, &bits, sizeof (s));
    }
    return (float) s;
}

float direct (const float* h, int taps, const float* x, int i, int n, bool fuses)
{
    const int roundedTaps = ! fuses ? taps : i >= n / 16 * 16 ? taps / 8 * 8 : 0;
    float sum = 0.0f;
    for (int k = 0; k < taps; ++k)
        sum = k < roundedTaps ? sum + product (h[k], x[i - k]) : fused (h[k], x[i - k], sum);
    return sum;
}

void multiplyAdd (float& re, float& im, float xr, float xi, float hr, float hi, bool fuses)
{
    if (fuses)
    {
        re = fused (-xi, hi, fused (xr, hr, re));
        im = fused (xi, hr, fused (xr, hi, im));
    }
    else
    {
        re = (re + product (xr, hr)) - product (xi, hi);
        im = (im + product (xr, hi)) + product (xi, hr);
    }
}
} // namespace rounding

TEST (ConvolutionKernels, EveryBuildSumsItsTermsAsItAlwaysHas)
{
    const auto source = noise (1, 1 << 14, 11u);
    const float* data = source.getReadPointer (0);

    for (int s = 0; s < InstructionSets::count; ++s)
    {
        const auto set = (InstructionSet) s;
        if (s > (int) InstructionSets::supported())
            continue;
        SCOPED_TRACE (InstructionSets::name (set));
        const RunningSet running (set);
        ASSERT_TRUE (running.ok);
        const bool fuses = set == InstructionSet::avx512;
       #if defined (__clang__)
        // Where the avx512 build fuses is GCC's contraction, which every shipped build uses;
        // clang (the sanitizer builds) contracts otherwise.
        if (fuses)
            continue;
       #endif

        // Every count of outputs up to a few registers' worth past a whole block.
        for (int taps : { 1, 5, 8, 9, 16, 23, 64 })
            for (int n = 1; n <= 150; ++n)
            {
                const float* h = data + 100;
                const float* x = data + 1000 + n % 7; // any alignment
                std::vector<float> y ((size_t) n + 1, 123.0f);
                ConvolutionKernels::direct (h, taps, x, y.data(), n);
                int wrong = 0;
                for (int i = 0; i < n; ++i)
                {
                    const float expected = rounding::direct (h, taps, x, i, n, fuses);
                    wrong += std::memcmp (&y[(size_t) i], &expected, sizeof (float)) != 0 ? 1 : 0;
                }
                EXPECT_EQ (wrong, 0) << "direct, " << taps << " taps, " << n << " outputs";
                EXPECT_EQ (y[(size_t) n], 123.0f) << "direct wrote past its outputs";
            }

        // Every count of bins (in steps of 16) up to a few registers' worth, the ring starting
        // anywhere, blocks of spectra wider than the bins taken and the sum laid out apart.
        constexpr int sumStride = 272, blockStride = 288;
        const auto block = 2 * (size_t) blockStride;
        for (int count : { 1, 2, 5 })
            for (int newest = 0; newest < count; newest += 2)
                for (int bins = 16; bins <= sumStride; bins += 16)
                {
                    const float* inputs = data;
                    const float* partitions = data + (size_t) count * block;
                    std::vector<float> sum (data + 9000, data + 9000 + 2 * sumStride);
                    std::vector<float> expected (sum);
                    ConvolutionKernels::multiplyAddPartitions (sum.data(), sumStride, inputs, newest, count, partitions, blockStride, bins);
                    for (int b = 0; b < bins; ++b)
                        for (int i = 0, slot = newest; i < count; ++i, slot = (slot + 1) % count)
                        {
                            const float* x = inputs + (size_t) slot * block + b;
                            const float* p = partitions + (size_t) i * block + b;
                            rounding::multiplyAdd (expected[(size_t) b], expected[(size_t) (sumStride + b)], x[0], x[blockStride],
                                                   p[0], p[blockStride], fuses);
                        }
                    EXPECT_EQ (std::memcmp (sum.data(), expected.data(), sum.size() * sizeof (float)), 0)
                        << "multiplyAddPartitions, " << count << " partitions, " << bins << " bins";
                }
    }
}

INSTANTIATE_TEST_SUITE_P (WiderSets, InstructionSetEquivalence,
                          ::testing::Values (InstructionSet::avx2, InstructionSet::avx512),
                          [] (const auto& set) { return std::string (InstructionSets::name (set.param)); });

// The choice itself: never wider than the machine runs, and use() refuses what it cannot run.
TEST (InstructionSets, ChoiceStaysWithinWhatTheMachineRuns)
{
    const RunningSet restore (InstructionSets::active());
    EXPECT_LE ((int) InstructionSets::active(), (int) InstructionSets::supported());
    EXPECT_TRUE (InstructionSets::use (InstructionSet::baseline));
    EXPECT_EQ (InstructionSets::active(), InstructionSet::baseline);

    const bool avx512 = InstructionSets::supported() == InstructionSet::avx512;
    EXPECT_EQ (InstructionSets::use (InstructionSet::avx512), avx512);
    EXPECT_EQ (InstructionSets::active(), avx512 ? InstructionSet::avx512 : InstructionSet::baseline);
    EXPECT_FALSE (InstructionSets::use ((InstructionSet) 7));
    EXPECT_FALSE (InstructionSets::use ((InstructionSet) -1));
}
} // namespace
