#include "StereoReverb.h"

#include "dsp/SimdMath.h"

#include <algorithm>

namespace
{
using SimdMath::Vec;

// The framework's guard against denormals in the reverb's feedback paths: it also rounds
// tiny values, so it is part of the result.
inline float undenormalise (float x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}

inline Vec undenormalise (Vec x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}

// Rows of four samples from four combs into four samples of four comb lanes, and back.
inline void transpose (Vec& a, Vec& b, Vec& c, Vec& d) noexcept
{
    const Vec ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5);
    const Vec cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5);
    const Vec ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const Vec cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

// One sample of a group of four combs (a lane each) reading `output`: the damping filter,
// then the value written back.
forcedinline Vec combStep (Vec output, Vec& last, float input, float damp, float feedbackLevel) noexcept
{
    last = undenormalise ((output * (1.0f - damp)) + (last * damp));
    return undenormalise (input + (last * feedbackLevel));
}

// `groups` groups of four combs: 0 and 1 are the left channel's combs 0-3 and 4-7, 2 and 3 the
// right's. `lines` point at each comb's position, and none of them wraps within these samples,
// so every read is of a value written before them. The sums add comb 0 to 7 in order, as the
// framework does, so that they round the same.
template <int groups>
forcedinline void combSamples (float* const* lines, float* lastValues, const float* input, const float* damp,
                               const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
{
    float* line[4 * groups];
    Vec last[groups];
    for (int j = 0; j < 4 * groups; ++j)
        line[j] = lines[j];
    for (int g = 0; g < groups; ++g)
        last[g] = SimdMath::load (lastValues + 4 * g);

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        Vec sum[2];
        for (int g = 0; g < groups; ++g)
        {
            float* const* l = line + 4 * g;
            Vec a = SimdMath::load (l[0] + i), b = SimdMath::load (l[1] + i);
            Vec c = SimdMath::load (l[2] + i), d = SimdMath::load (l[3] + i);

            Vec& s = sum[g / 2];
            s = (g % 2 == 0 ? SimdMath::splat (0.0f) : s) + a;
            s = ((s + b) + c) + d;

            transpose (a, b, c, d);
            a = combStep (a, last[g], input[i], damp[i], feedbackLevel[i]);
            b = combStep (b, last[g], input[i + 1], damp[i + 1], feedbackLevel[i + 1]);
            c = combStep (c, last[g], input[i + 2], damp[i + 2], feedbackLevel[i + 2]);
            d = combStep (d, last[g], input[i + 3], damp[i + 3], feedbackLevel[i + 3]);
            transpose (a, b, c, d);

            SimdMath::store (l[0] + i, a);
            SimdMath::store (l[1] + i, b);
            SimdMath::store (l[2] + i, c);
            SimdMath::store (l[3] + i, d);
        }
        SimdMath::store (sumLeft + i, sum[0]);
        if (groups == 4)
            SimdMath::store (sumRight + i, sum[1]);
    }

    for (; i < numSamples; ++i)
    {
        float sum[2];
        for (int g = 0; g < groups; ++g)
        {
            float* const* l = line + 4 * g;
            const Vec output { l[0][i], l[1][i], l[2][i], l[3][i] };

            float& s = sum[g / 2];
            s = (g % 2 == 0 ? 0.0f : s) + output[0];
            s = ((s + output[1]) + output[2]) + output[3];

            const Vec written = combStep (output, last[g], input[i], damp[i], feedbackLevel[i]);
            for (int j = 0; j < 4; ++j)
                l[j][i] = written[j];
        }
        sumLeft[i] = sum[0];
        if (groups == 4)
            sumRight[i] = sum[1];
    }

    for (int g = 0; g < groups; ++g)
        SimdMath::store (lastValues + 4 * g, last[g]);
}

BRONTAL_VECTOR_CLONES void combsStereo (float* const* lines, float* lastValues, const float* input, const float* damp,
                                        const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
{
    combSamples<4> (lines, lastValues, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
}

BRONTAL_VECTOR_CLONES void combsMono (float* const* lines, float* lastValues, const float* input, const float* damp,
                                      const float* feedbackLevel, float* sum, int numSamples) noexcept
{
    combSamples<2> (lines, lastValues, input, damp, feedbackLevel, sum, nullptr, numSamples);
}

// An all-pass over samples where its line does not wrap: every read predates them, so the
// samples are independent of each other.
BRONTAL_VECTOR_CLONES void allPassSamples (float* __restrict line, float* __restrict samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float bufferedValue = line[i];
        const float input = samples[i];
        line[i] = undenormalise (input + (bufferedValue * 0.5f));
        samples[i] = bufferedValue - input;
    }
}

BRONTAL_VECTOR_CLONES void mixStereo (float* __restrict left, float* __restrict right, const float* __restrict outL,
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
        mixStereo (left, right, outL, outR, dry, wet1, wet2, numSamples);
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
            combsStereo (lines, combLast.data(), input + done, damp + done, feedbackLevel + done,
                         sumLeft + done, sumRight + done, stretch);
        else
            combsMono (lines, combLast.data(), input + done, damp + done, feedbackLevel + done, sumLeft + done, stretch);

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
            allPassSamples (line.buffer.data() + line.index, samples + done, stretch);
            if ((line.index += stretch) == (int) line.buffer.size())
                line.index = 0;
            done += stretch;
        }
}
