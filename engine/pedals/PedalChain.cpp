// Compressor, boost and distortion pedals, then the level compensation that keeps the
// pedalboard from flooding the preamp.
#include "../VirtualAmplifierProcessor.h"

#include <algorithm>

void VirtualAmplifierProcessor::preparePedals (const juce::dsp::ProcessSpec& spec)
{
    pedalCompressor.prepare (spec);
    // These times hold only until processCompressorPedal runs, which sets both from the sustain
    // control before it touches a sample.
    pedalCompressor.setAttack (10.0f);
    pedalCompressor.setRelease (100.0f);

    boostHighPass.prepare (spec.sampleRate);
    boostHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    boostHighPass.setCutoffFrequency (720.0f);
    boostHighPass.setResonance (0.707f);

    // No cutoff is set here because the boost and distortion methods set it from their tone
    // controls on every block.
    for (auto* lowPass : { &boostLowPass, &distortionLowPass })
    {
        lowPass->prepare (spec.sampleRate);
        lowPass->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        lowPass->setResonance (0.707f);
    }

    pedalChorus.prepare (spec);

    // Each line carries one channel, so processDelayPedal addresses both of them as channel 0.
    auto monoSpec = spec;
    monoSpec.numChannels = 1;
    for (auto* line : { &delayLineLeft, &delayLineRight })
    {
        // One second's worth of samples, rounded up, which covers the longest delay of 600 ms at
        // the same sample rate.
        line->setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate));
        line->prepare (monoSpec);
        line->reset();
    }

    // A new processor's gain is 0, so the very first preparation fades the pedalboard in.
    pedalLevelCompensation.prepare (spec);
    // The ramp length goes in before the target. Changing it makes the gain jump to its current
    // target, so setting the target first would skip the fade.
    pedalLevelCompensation.setRampDurationSeconds (0.05);
    pedalLevelCompensation.setGainLinear (1.0f);
}

// Runs `perSample` over the buffer's first two channels (one vector lane each), then flushes the
// filters' states as the framework's filters do after every block. A mono buffer leaves the
// right-hand states alone.
template <typename PerSample>
void VirtualAmplifierProcessor::processStereo (juce::AudioBuffer<float>& buffer, PerSample&& perSample,
                                               std::initializer_list<StereoFilters::TptFilter*> filters) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // Holds the filters as they were before the block, filled only for mono. It has two slots, so
    // a caller may pass at most two filters.
    std::array<StereoFilters::TptFilter, 2> before;
    jassert (filters.size() <= before.size());
    if (right == nullptr)
        std::transform (filters.begin(), filters.end(), before.begin(), [] (auto* f) { return *f; });

    // Both channels go through perSample in a single call, so the filters it uses must keep a
    // separate state per lane. In mono, right is null and gather and scatter are told so by that
    // pointer.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        StereoFilters::scatter (perSample (StereoFilters::gather (left, right, i)), left, right, i);

    size_t index = 0;
    for (auto* filter : filters)
    {
        // The flush comes before the right-hand state is put back, so in mono the restored values
        // are exactly those from before the block.
        filter->snapToZero();
        if (right == nullptr)
            filter->keepRightState (before[index]);
        ++index;
    }
}

// A pedal that is off is skipped and its state stands still, so the delay, for one, resumes with
// the audio it held when it was switched off.
void VirtualAmplifierProcessor::processPedals (juce::AudioBuffer<float>& buffer)
{
    if (isOn (raw.pedCompOn))   processCompressorPedal (buffer);
    if (isOn (raw.pedBoostOn))  processBoostPedal (buffer);
    if (isOn (raw.pedDistOn))   processDistortionPedal (buffer);
    if (isOn (raw.pedChorusOn)) processChorusPedal (buffer);
    if (isOn (raw.pedDelayOn))  processDelayPedal (buffer);

    // This runs even with every pedal off. The target is then 0 dB if the reverb is off too, and
    // the gain glides there over 50 ms instead of stepping.
    pedalLevelCompensation.setGainDecibels (getPedalLevelCompensationDb());
    juce::dsp::AudioBlock<float> block (buffer);
    pedalLevelCompensation.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Adds up a cut in decibels for each pedal that is on, from the same controls the pedals read. A
// change to a pedal's gain range needs a matching change here. The reverb counts too, although
// processPedals does not run it.
float VirtualAmplifierProcessor::getPedalLevelCompensationDb() const
{
    float level = 0.0f;

    if (isOn (raw.pedCompOn))   level -= 2.2f * valueOf (raw.pedCompAmount) / 10.0f;
    if (isOn (raw.pedBoostOn))  level -= 6.0f + 11.0f * valueOf (raw.pedBoostDrive) / 10.0f;
    // The level control takes away from the cut, so turning it up is still heard. Drive 5 and
    // level 5 give 9 + 3.5 - 2.5, a cut of 10 dB.
    if (isOn (raw.pedDistOn))   level -= 9.0f + 7.0f * valueOf (raw.pedDistDrive) / 10.0f
                                         - 5.0f * valueOf (raw.pedDistLevel) / 10.0f;
    if (isOn (raw.pedChorusOn)) level -= 1.5f * valueOf (raw.pedChorusMix) / 10.0f;
    if (isOn (raw.pedDelayOn))  level -= (1.0f + 0.8f * valueOf (raw.pedDelayFeedback) / 10.0f)
                                         * valueOf (raw.pedDelayMix) / 10.0f;
    if (isOn (raw.pedReverbOn)) level -= 1.2f * valueOf (raw.reverbMix) / 10.0f;

    // With everything on at 10 but the distortion level at 0, the sum is -(2.2 + 17 + 16 + 1.5 +
    // 1.8 + 1.2) = -39.7 dB, which is held at -36.
    return juce::jlimit (-36.0f, 6.0f, level);
}

void VirtualAmplifierProcessor::processCompressorPedal (juce::AudioBuffer<float>& buffer)
{
    const float amount = valueOf (raw.pedCompAmount) / 10.0f;
    const float sustain = valueOf (raw.pedCompSustain) / 10.0f;

    // One control moves threshold and ratio together: amount 5 gives -17 dB and 4.75:1, amount 10
    // gives -28 dB and 8:1.
    pedalCompressor.setThreshold (-6.0f - 22.0f * amount);
    pedalCompressor.setRatio (1.5f + 6.5f * amount);
    pedalCompressor.setAttack (5.0f + 20.0f * sustain);
    pedalCompressor.setRelease (60.0f + 190.0f * sustain);

    // The channel index picks the envelope, so a channel's level does not affect the gain of
    // another.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            x[i] = pedalCompressor.processSample (ch, x[i]);
    }

    // Make-up gain follows the amount, up to 4 dB or about 1.58 times at 10.
    applyBlockGain (buffer, std::pow (10.0f, 4.0f * amount / 20.0f));
}

void VirtualAmplifierProcessor::processBoostPedal (juce::AudioBuffer<float>& buffer)
{
    const float drive = valueOf (raw.pedBoostDrive) / 10.0f;
    const float tone = valueOf (raw.pedBoostTone) / 10.0f;

    boostLowPass.setCutoffFrequency (800.0f + 4200.0f * tone);
    // Drive 5 gives 6 + 9 = 15 dB, about 5.6 times, ahead of the shaper. More drive therefore
    // means more saturation, not just more level.
    const float preGain = std::pow (10.0f, (6.0f + 18.0f * drive) / 20.0f);

    // 720 Hz high-pass, shaper, tone low-pass, one sample at a time with both channels side by
    // side; the filters flush their states at the end of the block as they would alone.
    auto highPass = boostHighPass, lowPass = boostLowPass; // locals stay in registers
    // The lambda and the filter list refer to the same local copies, so the flush at the end of
    // the block reaches the states that were just run.
    processStereo (buffer, [&] (StereoFilters::Vec x)
    {
        return lowPass.processSample (Waveshapers::boost (preGain * highPass.processSample (x)));
    }, { &highPass, &lowPass });
    // The copies go back to the members. Without this the next block would start from stale filter
    // states and could click at the boundary.
    boostHighPass = highPass;
    boostLowPass = lowPass;

    applyBlockGain (buffer, std::pow (10.0f, (2.0f + 4.0f * drive) / 20.0f));
}

void VirtualAmplifierProcessor::processDistortionPedal (juce::AudioBuffer<float>& buffer)
{
    const float drive = valueOf (raw.pedDistDrive) / 10.0f;
    const float tone = valueOf (raw.pedDistTone) / 10.0f;
    const float level = valueOf (raw.pedDistLevel) / 10.0f;

    distortionLowPass.setCutoffFrequency (600.0f + 5500.0f * tone);
    // The range is 12 to 40 dB, so drive 5 gives 26 dB, about 20 times, into the shaper.
    const float preGain = std::pow (10.0f, (12.0f + 28.0f * drive) / 20.0f);

    auto lowPass = distortionLowPass;
    processStereo (buffer, [&] (StereoFilters::Vec x)
    {
        return lowPass.processSample (Waveshapers::distortion (preGain * x));
    }, { &lowPass });
    distortionLowPass = lowPass;

    // This gain is linear, not in decibels: level 0 still passes 0.35, level 5 gives 0.725 and
    // level 10 gives 1.1.
    applyBlockGain (buffer, 0.35f + 0.75f * level);
}
