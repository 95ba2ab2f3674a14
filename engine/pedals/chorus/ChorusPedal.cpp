/*
 * Applies the settings once per block, then works through it in chunks no longer than the ramp
 * buffers. For each chunk computeDelays() writes the swept delay in samples, the mix and feedback
 * ramps are filled, and a kernel runs the audio through the delay line. The LFO phase, the
 * smoothers, the scaled feedback and the line's position carry over from chunk to chunk. Until
 * prepare() has sized the ramp buffers the chunk length is 0 and the audio is left untouched.
 */
#include "ChorusPedal.h"

#include "../StereoLanes.h"
#include "../../dsp/KernelVersions.h"

namespace
{
using SimdMath::Vec;
using Ramps = ChorusPedal::Ramps;

using Lanes = StereoDelayLine::Lanes;

// The next `numValues` values of a ramp, written out for the block.
template <typename Smoother>
void fill (Smoother& smoother, float* out, int numValues) noexcept
{
    // Each call moves the smoother on, so a ramp is filled once per chunk, with the chunk's own
    // length, to stay in step with the audio.
    for (int i = 0; i < numValues; ++i)
        out[i] = smoother.getNextValue();
}

// Feedback in, the swept tap out, then the mix: the framework's order, both channels at once.
template <Lanes lanes>
inline void runLine (StereoDelayLine::Cursor& line, Vec& lastOutput, const Ramps& r,
                     float* left, float* right, int numSamples) noexcept
{
    constexpr bool stereo = lanes != Lanes::left;
    const float* delay = r.delay.data();
    const float* dry = r.dry.data();
    const float* wet = r.wet.data();
    const float* feedbackLeft = r.feedback[0].data();
    const float* feedbackRight = r.feedback[1].data();

    Vec last = lastOutput;
    for (int i = 0; i < numSamples; ++i)
    {
        const Vec x { left[i], stereo ? right[i] : 0.0f, 0.0f, 0.0f };
        // `last` is the previous tap already scaled by the feedback, and it is subtracted: with a
        // feedback of 0.05, a tap of 0.4 lowers the next input by 0.02.
        line.push<lanes> (x - last);
        const Vec y = line.pop<lanes> (line.split (delay[i]));
        last = y * Vec { feedbackLeft[i], stereo ? feedbackRight[i] : 0.0f, 0.0f, 0.0f };
        const Vec out = y * wet[i] + x * dry[i];

        left[i] = out[0];
        if constexpr (stereo)
            right[i] = out[1];
    }

    // The mono pass has just put 0 in lane 1. Restoring the saved value lets the right channel
    // pick up its own feedback when stereo returns.
    if constexpr (! stereo)
        last[1] = lastOutput[1];
    lastOutput = last;
}

forcedinline void runStereo (StereoDelayLine::Cursor& line, Vec& lastOutput, const Ramps& r,
                             float* left, float* right, int numSamples) noexcept
{
    // Chosen once per call, so the lane layout is a compile-time constant inside the sample loop.
    if (line.inStep())
        runLine<Lanes::bothInStep> (line, lastOutput, r, left, right, numSamples);
    else
        runLine<Lanes::both> (line, lastOutput, r, left, right, numSamples);
}

forcedinline void runMono (StereoDelayLine::Cursor& line, Vec& lastOutput, const Ramps& r,
                           float* left, int numSamples) noexcept
{
    runLine<Lanes::left> (line, lastOutput, r, left, nullptr, numSamples);
}
} // namespace

void ChorusPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    lfoSampleRate = (float) spec.sampleRate;

    // Room for the longest centre delay plus the swing at a depth of 1: 20 * 0.5 + 100 = 110 ms,
    // or 5280 samples at 48 kHz.
    const auto longestDelay = std::ceil ((sweepMs * depthScale + longestCentreDelayMs) * sampleRate / 1000.0);
    line.setMaximumDelayInSamples ((int) longestDelay);

    const auto blockSize = (size_t) juce::jmax ((juce::uint32) 1, spec.maximumBlockSize);
    for (auto* r : { &ramps.delay, &ramps.dry, &ramps.wet, &ramps.feedback[0], &ramps.feedback[1] })
        r->assign (blockSize, 0.0f);

    // Targets go in before reset(), which makes each smoother jump to its target; the other way
    // round, playback would begin with a ramp from old values.
    updateTargets();
    reset();
}

void ChorusPedal::reset() noexcept
{
    lastOutput = Vec {};
    line.reset();
    lfoPhase = 0.0f;

    // Every ramp lands on its target and the next change takes 50 ms.
    lfoFrequency.reset ((double) lfoSampleRate, rampSeconds);
    for (auto* s : { &lfoDepth, &dryGain, &wetGain, &feedbackGain[0], &feedbackGain[1] })
        s->reset (sampleRate, rampSeconds);
}

void ChorusPedal::applySettings() noexcept
{
    rateHz = params.rateHz;
    depth = params.depth;
    // The upper limit is the one prepare() sized the line for, so the two must change together.
    centreDelayMs = juce::jlimit (1.0f, longestCentreDelayMs, params.centreDelayMs);
    feedback = params.feedback;
    mix = juce::jlimit (0.0f, 1.0f, params.mix);
    updateTargets();
}

void ChorusPedal::updateTargets() noexcept
{
    lfoFrequency.setTargetValue (rateHz);
    lfoDepth.setTargetValue (depth * depthScale);
    for (auto& f : feedbackGain)
        f.setTargetValue (feedback);
    dryGain.setTargetValue (1.0f - mix);
    wetGain.setTargetValue (mix);
}

void ChorusPedal::computeDelays (int numSamples) noexcept
{
    // The LFO: a float phase stepped by the (ramped) rate, read through sin from -pi.
    float* delay = ramps.delay.data();
    // The delay buffer is reused in place: first the ramped rate in Hz, then the LFO value,
    // finally the delay in samples.
    fill (lfoFrequency, delay, numSamples);

    const float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float baseIncrement = twoPi / lfoSampleRate;
    float phase = lfoPhase;
    for (int i = 0; i < numSamples; ++i)
    {
        const float last = phase;
        phase = last + baseIncrement * delay[i];
        // Subtracting whole turns keeps the remainder, so the sine runs on without a jump at the
        // wrap.
        while (phase >= twoPi)
            phase -= twoPi;
        delay[i] = std::sin (last - pi);
    }
    lfoPhase = phase;

    // Swept around the centre, never under 1 ms, in samples.
    float* depthRamp = ramps.dry.data(); // free until the mix ramps are filled
    fill (lfoDepth, depthRamp, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // With a centre of 12 ms and a depth of 0.5 the ramp settles at 0.25, so the delay swings
        // 5 ms either way, from 7 to 17 ms: 336 to 816 samples at 48 kHz.
        const float ms = juce::jmax (1.0f, sweepMs * (delay[i] * depthRamp[i]) + centreDelayMs);
        delay[i] = (float) (ms * sampleRate / 1000.0);
    }
}

void ChorusPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Applied when the pedal plays, so its ramps start where they left off.
    applySettings();

    forEachStereoChunk (block, (int) ramps.delay.size(), [this] (float* left, float* right, int n)
    {
        // Has to run before the dry ramp is filled, because it uses that buffer as scratch space
        // for the depth.
        computeDelays (n);
        fill (dryGain, ramps.dry.data(), n);
        fill (wetGain, ramps.wet.data(), n);
        fill (feedbackGain[0], ramps.feedback[0].data(), n);

        auto cursor = line.cursor();
        if (right != nullptr)
        {
            fill (feedbackGain[1], ramps.feedback[1].data(), n);
            KernelVersions::run<runStereo> (cursor, lastOutput, ramps, left, right, n);
        }
        else
        {
            KernelVersions::run<runMono> (cursor, lastOutput, ramps, left, n);
        }
        // Hands the advanced position back to the line before the next chunk takes its cursor.
        line.commit (cursor);
    });
}
