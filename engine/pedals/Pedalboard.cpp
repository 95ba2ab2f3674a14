#include "Pedalboard.h"

Pedalboard::Pedalboard()
{
    // Silent until the first preparation, which then fades the board in.
    levelCompensation.setGainLinear (0.0f);
}

void Pedalboard::prepare (const juce::dsp::ProcessSpec& spec)
{
    compressor.prepare (spec);
    boost.prepare (spec);
    distortion.prepare (spec);
    chorus.prepare (spec);
    delay.prepare (spec);

    levelCompensation.prepare (spec);
    levelCompensation.setRampDurationSeconds (levelRampSeconds);
    levelCompensation.setGainLinear (1.0f);
}

void Pedalboard::reset() noexcept
{
    compressor.reset();
    boost.reset();
    distortion.reset();
    chorus.reset();
    delay.reset();
}

void Pedalboard::setParameters (const Params& newParams) noexcept
{
    params = newParams;
    compressor.setParameters (params.compressor);
    boost.setParameters (params.boost);
    distortion.setParameters (params.distortion);
    chorus.setParameters (params.chorus);
    delay.setParameters (params.delay);
}

void Pedalboard::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (params.compressorOn) compressor.process (block);
    if (params.boostOn)      boost.process (block);
    if (params.distortionOn) distortion.process (block);
    if (params.chorusOn)     chorus.process (block);
    if (params.delayOn)      delay.process (block);

    levelCompensation.setGainDecibels (params.levelCompensationDb);
    levelCompensation.process (juce::dsp::ProcessContextReplacing<float> (block));
}
