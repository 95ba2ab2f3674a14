#include "StereoReverb.h"

#include "dsp/KernelVersions.h"
#include "dsp/SimdMath.h"

#include <algorithm>
#include <cstring>

namespace
{
// Four lanes for the baseline, eight where 256-bit registers make one vector of a channel's
// eight combs (generic eight-lane shuffles compile to element-by-element moves on SSE2).
using Vec4 = SimdMath::Vec;
#if BRONTAL_X86_KERNELS
using Vec8 = float __attribute__ ((vector_size (32)));

// Eight-lane values pass only between functions inlined into one another.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The framework's guard against denormals in the reverb's feedback paths: it also rounds
// tiny values, so it is part of the result.
template <typename T>
forcedinline T undenormalise (T x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}

template <typename V>
forcedinline V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V>
forcedinline void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

// Rows of four samples of four combs into four samples of four comb lanes; its own inverse.
forcedinline void transpose (Vec4 (&r)[4]) noexcept
{
    const Vec4 t0 = __builtin_shufflevector (r[0], r[1], 0, 4, 1, 5);
    const Vec4 t1 = __builtin_shufflevector (r[0], r[1], 2, 6, 3, 7);
    const Vec4 t2 = __builtin_shufflevector (r[2], r[3], 0, 4, 1, 5);
    const Vec4 t3 = __builtin_shufflevector (r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

#if BRONTAL_X86_KERNELS
// The same for eight by eight: pairs within each half, then quads, then the halves.
forcedinline void transpose (Vec8 (&r)[8]) noexcept
{
    Vec8 t[8], u[8];
   #pragma GCC unroll 4
    for (int j = 0; j < 8; j += 2)
    {
        t[j]     = __builtin_shufflevector (r[j], r[j + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[j + 1] = __builtin_shufflevector (r[j], r[j + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
   #pragma GCC unroll 2
    for (int j = 0; j < 8; j += 4)
    {
        u[j]     = __builtin_shufflevector (t[j], t[j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[j + 1] = __builtin_shufflevector (t[j], t[j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[j + 2] = __builtin_shufflevector (t[j + 1], t[j + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[j + 3] = __builtin_shufflevector (t[j + 1], t[j + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
   #pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
        r[k]     = __builtin_shufflevector (u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[k + 4] = __builtin_shufflevector (u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}
#endif

// One sample of a group of combs (a lane each) reading `output`: the damping filter, then the
// value written back.
template <typename V>
forcedinline V combStep (V output, V& last, float input, float damp, float feedbackLevel) noexcept
{
    last = undenormalise ((output * (1.0f - damp)) + (last * damp));
    return undenormalise (input + (last * feedbackLevel));
}

// The combs of `channels` channels in groups of one comb per lane, the left channel's first,
// in comb order. `lines` point at each comb's position, and none of them wraps within these
// samples, so every read is of a value written before them: a block of samples is read and
// written as rows and turned into lanes and back. The sums add comb 0 to 7 in order, as the
// framework does, so that they round the same. The loops over groups are unrolled so that the
// damping states stay in registers and the groups' recursions overlap.
template <typename V, int channels>
forcedinline void combSamples (float* const* lines, float* lastValues, const float* input, const float* damp,
                               const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
{
    constexpr int lanes = (int) (sizeof (V) / sizeof (float));
    constexpr int groups = channels * 8 / lanes, groupsPerChannel = 8 / lanes;

    float* line[8 * channels];
    V last[groups];
   #pragma GCC unroll 16
    for (int j = 0; j < 8 * channels; ++j)
        line[j] = lines[j];
   #pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
        last[g] = load<V> (lastValues + lanes * g);

    int i = 0;
    for (; i + lanes <= numSamples; i += lanes)
    {
        // rows[g][j]: comb j of group g at samples i, i + 1, ...; after the transpose, sample
        // i + j of the group's combs.
        V rows[groups][lanes];
       #pragma GCC unroll 2
        for (int ch = 0; ch < channels; ++ch)
        {
            V sum {};
           #pragma GCC unroll 8
            for (int j = 0; j < 8; ++j)
            {
                auto& row = rows[ch * groupsPerChannel + j / lanes][j % lanes];
                row = load<V> (line[8 * ch + j] + i);
                sum = (j == 0 ? V {} : sum) + row;
            }
            store ((ch == 0 ? sumLeft : sumRight) + i, sum);
        }

       #pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
            transpose (rows[g]);

       #pragma GCC unroll 8
        for (int k = 0; k < lanes; ++k)
        {
           #pragma GCC unroll 4
            for (int g = 0; g < groups; ++g)
                rows[g][k] = combStep (rows[g][k], last[g], input[i + k], damp[i + k], feedbackLevel[i + k]);
        }

       #pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            transpose (rows[g]);
           #pragma GCC unroll 8
            for (int j = 0; j < lanes; ++j)
                store (line[lanes * g + j] + i, rows[g][j]);
        }
    }

    for (; i < numSamples; ++i)
    {
        V outputs[groups];
       #pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            float values[lanes];
           #pragma GCC unroll 8
            for (int j = 0; j < lanes; ++j)
                values[j] = line[lanes * g + j][i];
            outputs[g] = load<V> (values);
        }

       #pragma GCC unroll 2
        for (int ch = 0; ch < channels; ++ch)
        {
            float sum = 0.0f;
           #pragma GCC unroll 8
            for (int j = 0; j < 8; ++j)
                sum += outputs[ch * groupsPerChannel + j / lanes][j % lanes];
            (ch == 0 ? sumLeft : sumRight)[i] = sum;
        }

       #pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            const V written = combStep (outputs[g], last[g], input[i], damp[i], feedbackLevel[i]);
           #pragma GCC unroll 8
            for (int j = 0; j < lanes; ++j)
                line[lanes * g + j][i] = written[j];
        }
    }

   #pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
        store (lastValues + lanes * g, last[g]);
}

template <typename V>
forcedinline void combsStereo (float* const* lines, float* lastValues, const float* input, const float* damp,
                               const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
{
    combSamples<V, 2> (lines, lastValues, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
}

template <typename V>
forcedinline void combsMono (float* const* lines, float* lastValues, const float* input, const float* damp,
                             const float* feedbackLevel, float* sum, int numSamples) noexcept
{
    combSamples<V, 1> (lines, lastValues, input, damp, feedbackLevel, sum, nullptr, numSamples);
}

// One vector of a channel's eight combs where registers have 256 bits.
#if BRONTAL_X86_KERNELS
using WideVec = Vec8;
#else
using WideVec = Vec4;
#endif

// An all-pass over samples where its line does not wrap: every read predates them, so the
// samples are independent of each other.
forcedinline void allPassSamples (float* __restrict line, float* __restrict samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float bufferedValue = line[i];
        const float input = samples[i];
        line[i] = undenormalise (input + (bufferedValue * 0.5f));
        samples[i] = bufferedValue - input;
    }
}

forcedinline void mixStereo (float* __restrict left, float* __restrict right, const float* __restrict outL,
                             const float* __restrict outR, const float* __restrict dry,
                             const float* __restrict wet1, const float* __restrict wet2, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = outL[i] * wet1[i] + outR[i] * wet2[i] + left[i] * dry[i];
        right[i] = outR[i] * wet1[i] + outL[i] * wet2[i] + right[i] * dry[i];
        left[i] = l;
    }
}

void nextValues (juce::SmoothedValue<float>& value, float* values, int numSamples) noexcept
{
    if (! value.isSmoothing())
        std::fill (values, values + numSamples, value.getTargetValue());
    else
        for (int i = 0; i < numSamples; ++i)
            values[i] = value.getNextValue();
}
} // namespace

void StereoReverb::DelayLine::setSize (int size)
{
    size = std::max (size, 1); // rates below 196 Hz would leave an all-pass empty
    if (size != (int) buffer.size())
    {
        index = 0;
        buffer.assign ((size_t) size, 0.0f);
    }
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

StereoReverb::StereoReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void StereoReverb::setSampleRate (double sampleRate)
{
    static constexpr short combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static constexpr short allPassTunings[] { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;

    for (int i = 0; i < numCombs; ++i)
    {
        combs[0][(size_t) i].setSize ((intSampleRate * combTunings[i]) / 44100);
        combs[1][(size_t) i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][(size_t) i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPasses[1][(size_t) i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }
    combLast.fill (0.0f);

    constexpr double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

void StereoReverb::reset() noexcept
{
    for (auto* lines : { combs[0].data(), combs[1].data() })
        for (int j = 0; j < numCombs; ++j)
            std::fill (lines[j].buffer.begin(), lines[j].buffer.end(), 0.0f);
    for (auto* lines : { allPasses[0].data(), allPasses[1].data() })
        for (int j = 0; j < numAllPasses; ++j)
            std::fill (lines[j].buffer.begin(), lines[j].buffer.end(), 0.0f);
    combLast.fill (0.0f);
}

void StereoReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f, dryScaleFactor = 2.0f;
    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    const bool frozen = newParameters.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParameters;

    damping.setTargetValue (frozen ? 0.0f : parameters.damping * 0.4f);
    feedback.setTargetValue (frozen ? 1.0f : parameters.roomSize * 0.28f + 0.7f);
}

void StereoReverb::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = block.getNumChannels();
    if (numChannels != 1 && numChannels != 2)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels == 2 ? block.getChannelPointer (1) : nullptr;

    for (int start = 0; start < numSamples; start += maxChunk)
        processChunk (left + start, right != nullptr ? right + start : nullptr, std::min (maxChunk, numSamples - start));
}

// A mono chunk (right == nullptr) runs the left channel's filters only, as the framework does.
void StereoReverb::processChunk (float* left, float* right, int numSamples) noexcept
{
    auto& [input, damp, feedbackLevel, outL, outR, dry, wet1, wet2] = scratch;

    if (right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            input[i] = (left[i] + right[i]) * gain;
    else
        for (int i = 0; i < numSamples; ++i)
            input[i] = left[i] * gain;

    nextValues (damping, damp, numSamples);
    nextValues (feedback, feedbackLevel, numSamples);

    runCombs (right != nullptr ? 2 : 1, input, damp, feedbackLevel, outL, outR, numSamples);

    runAllPasses (0, outL, numSamples);
    nextValues (dryGain, dry, numSamples);
    nextValues (wetGain1, wet1, numSamples);

    if (right != nullptr)
    {
        runAllPasses (1, outR, numSamples);
        nextValues (wetGain2, wet2, numSamples);
        KernelVersions::run<mixStereo> (left, right, outL, outR, dry, wet1, wet2, numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = outL[i] * wet1[i] + left[i] * dry[i];
    }
}

// In stretches that end where the next comb line wraps.
void StereoReverb::runCombs (int channels, const float* input, const float* damp, const float* feedbackLevel,
                             float* sumLeft, float* sumRight, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        int stretch = numSamples - done;
        float* lines[2 * numCombs];
        for (int ch = 0; ch < channels; ++ch)
            for (int j = 0; j < numCombs; ++j)
            {
                auto& line = combs[(size_t) ch][(size_t) j];
                stretch = std::min (stretch, (int) line.buffer.size() - line.index);
                lines[ch * numCombs + j] = line.buffer.data() + line.index;
            }

        if (channels == 2)
            KernelVersions::run<combsStereo<Vec4>, combsStereo<WideVec>, combsStereo<WideVec>> (
                lines, combLast.data(), input + done, damp + done, feedbackLevel + done, sumLeft + done,
                sumRight + done, stretch);
        else
            KernelVersions::run<combsMono<Vec4>, combsMono<WideVec>, combsMono<WideVec>> (
                lines, combLast.data(), input + done, damp + done, feedbackLevel + done, sumLeft + done, stretch);

        for (int ch = 0; ch < channels; ++ch)
            for (auto& line : combs[(size_t) ch])
                if ((line.index += stretch) == (int) line.buffer.size())
                    line.index = 0;

        done += stretch;
    }
}

void StereoReverb::runAllPasses (int channel, float* samples, int numSamples) noexcept
{
    for (auto& line : allPasses[(size_t) channel])
        for (int done = 0; done < numSamples;)
        {
            const int stretch = std::min (numSamples - done, (int) line.buffer.size() - line.index);
            KernelVersions::run<allPassSamples> (line.buffer.data() + line.index, samples + done, stretch);
            if ((line.index += stretch) == (int) line.buffer.size())
                line.index = 0;
            done += stretch;
        }
}
