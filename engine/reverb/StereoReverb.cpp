#include "StereoReverb.h"

namespace
{
// The framework's guard against denormals in the reverb's feedback paths: it also rounds
// tiny values, so it is part of the result.
inline float undenormalise (float x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}

inline float comb (float* buffer, int size, int& index, float& last, float input, float damp, float feedbackLevel) noexcept
{
    const float output = buffer[index];
    last = undenormalise ((output * (1.0f - damp)) + (last * damp));
    buffer[index] = undenormalise (input + (last * feedbackLevel));
    if (++index == size)
        index = 0;
    return output;
}

inline float allPass (float* buffer, int size, int& index, float input) noexcept
{
    const float bufferedValue = buffer[index];
    buffer[index] = undenormalise (input + (bufferedValue * 0.5f));
    if (++index == size)
        index = 0;
    return bufferedValue - input;
}
} // namespace

void StereoReverb::DelayLine::setSize (int size)
{
    if (size != (int) buffer.size())
    {
        index = 0;
        buffer.assign ((size_t) size, 0.0f);
    }
    clear();
}

void StereoReverb::DelayLine::clear() noexcept
{
    last = 0.0f;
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

    constexpr double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

void StereoReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& line : channel)
            line.clear();
    for (auto& channel : allPasses)
        for (auto& line : channel)
            line.clear();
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

    if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), numSamples);
    else if (block.getNumChannels() == 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
}

void StereoReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    // Pointers, sizes, positions and damping states in locals, where the compiler can keep
    // them while the delay lines are written.
    float* combBuffer[2][numCombs];
    int combSize[2][numCombs], combIndex[2][numCombs];
    float combLast[2][numCombs];
    float* allPassBuffer[2][numAllPasses];
    int allPassSize[2][numAllPasses], allPassIndex[2][numAllPasses];

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t j = 0; j < (size_t) numCombs; ++j)
        {
            auto& line = combs[ch][j];
            combBuffer[ch][j] = line.buffer.data();
            combSize[ch][j] = (int) line.buffer.size();
            combIndex[ch][j] = line.index;
            combLast[ch][j] = line.last;
        }
        for (size_t j = 0; j < (size_t) numAllPasses; ++j)
        {
            auto& line = allPasses[ch][j];
            allPassBuffer[ch][j] = line.buffer.data();
            allPassSize[ch][j] = (int) line.buffer.size();
            allPassIndex[ch][j] = line.index;
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (int j = 0; j < numCombs; ++j)
        {
            outL += comb (combBuffer[0][j], combSize[0][j], combIndex[0][j], combLast[0][j], input, damp, feedbackLevel);
            outR += comb (combBuffer[1][j], combSize[1][j], combIndex[1][j], combLast[1][j], input, damp, feedbackLevel);
        }

        for (int j = 0; j < numAllPasses; ++j)
        {
            outL = allPass (allPassBuffer[0][j], allPassSize[0][j], allPassIndex[0][j], outL);
            outR = allPass (allPassBuffer[1][j], allPassSize[1][j], allPassIndex[1][j], outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t j = 0; j < (size_t) numCombs; ++j)
        {
            combs[ch][j].index = combIndex[ch][j];
            combs[ch][j].last = combLast[ch][j];
        }
        for (size_t j = 0; j < (size_t) numAllPasses; ++j)
            allPasses[ch][j].index = allPassIndex[ch][j];
    }
}

void StereoReverb::processMono (float* samples, int numSamples) noexcept
{
    auto& combLines = combs[0];
    auto& allPassLines = allPasses[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = samples[i] * gain;
        float output = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (auto& line : combLines)
            output += comb (line.buffer.data(), (int) line.buffer.size(), line.index, line.last, input, damp, feedbackLevel);

        for (auto& line : allPassLines)
            output = allPass (line.buffer.data(), (int) line.buffer.size(), line.index, output);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();

        samples[i] = output * wet1 + samples[i] * dry;
    }
}
