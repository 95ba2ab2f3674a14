/*
 * Adds a feedback echo to the first two channels. process() converts the time to samples and
 * gathers the gains once per block, then a stereo or mono kernel runs the comb on a cursor, which
 * is committed back at the end. prepare() must have allocated the line, or the block passes
 * through unchanged.
 */
#include "DelayPedal.h"

#include "../../dsp/KernelVersions.h"

namespace
{
using Vec = SimdMath::Vec;

struct Gains { float feedback, wet, dry; };

using Lanes = StereoDelayLine::Lanes;

// Pop the echo, push the input with the echo fed back, mix: the order of the two
// juce::dsp::DelayLine<float> it replaces, so the samples are theirs.
template <Lanes lanes>
inline void runComb (StereoDelayLine::Cursor& line, StereoDelayLine::Delay delay, Gains g,
                     float* left, float* right, int numSamples) noexcept
{
    constexpr bool stereo = lanes != Lanes::left;
    for (int i = 0; i < numSamples; ++i)
    {
        const Vec x { left[i], stereo ? right[i] : 0.0f, 0.0f, 0.0f };
        const Vec y = line.pop<lanes> (delay);
        // An impulse of 1 with a feedback of 0.225 and a mix of 0.3 comes out as 0.7 dry, then
        // echoes of 0.3, 0.0675 and about 0.015.
        line.push<lanes> (x + g.feedback * y);
        const Vec out = g.wet * y + g.dry * x;

        left[i] = out[0];
        if constexpr (stereo)
            right[i] = out[1];
    }
}

forcedinline void runStereo (StereoDelayLine::Cursor& line, StereoDelayLine::Delay delay, Gains g,
                             float* left, float* right, int numSamples) noexcept
{
    // A mono block advances only the left lane, so the two lanes can stand at different positions
    // afterwards; the separate version covers that case.
    if (line.inStep())
        runComb<Lanes::bothInStep> (line, delay, g, left, right, numSamples);
    else
        runComb<Lanes::both> (line, delay, g, left, right, numSamples);
}

forcedinline void runMono (StereoDelayLine::Cursor& line, StereoDelayLine::Delay delay, Gains g,
                           float* left, int numSamples) noexcept
{
    runComb<Lanes::left> (line, delay, g, left, nullptr, numSamples);
}
} // namespace

void DelayPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedSampleRate = spec.sampleRate;
    // Rounded up so that a fractional sample count still fits the longest time.
    delayLines.setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate * longestTimeSeconds));
}

void DelayPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    if (numSamples == 0 || block.getNumChannels() == 0 || ! delayLines.isAllocated())
        return;

    auto cursor = delayLines.cursor();
    // The time changes at once, with no glide.
    const auto delay = cursor.split ((float) (params.timeMs * 0.001 * preparedSampleRate));
    // Dry and wet add up to 1, so raising the mix lowers the direct signal by the same share.
    const Gains gains { params.feedback, params.mix, 1.0f - params.mix };

    if (block.getNumChannels() >= 2)
        KernelVersions::run<runStereo> (cursor, delay, gains, block.getChannelPointer (delayLineLeft), block.getChannelPointer (delayLineRight),
                   numSamples);
    else
        KernelVersions::run<runMono> (cursor, delay, gains, block.getChannelPointer (delayLineLeft), numSamples);
    delayLines.commit (cursor);
}
