/*
 * Runs a block through the pedals in place and finishes with one smoothed gain. Settings are
 * handed to each pedal whether it is on or not, while the switches and the final gain are read
 * from the board's own copy during processing. Preparation has to come first, as it gives the
 * pedals their sample rate and starts the fade-in.
 */
#include "Pedalboard.h"

Pedalboard::Pedalboard()
{
    // Silent until the first preparation, which then fades the board in.
    pedalLevelCompensation.setGainLinear (0.0f);
}

void Pedalboard::prepare (const juce::dsp::ProcessSpec& spec)
{
    pedalCompressor.prepare (spec);
    boost.prepare (spec);
    distortion.prepare (spec);
    pedalChorus.prepare (spec);
    delay.prepare (spec);

    pedalLevelCompensation.prepare (spec);
    // Set before the target, since a new ramp length makes the gain jump to the target it has.
    pedalLevelCompensation.setRampDurationSeconds (levelRampSeconds);
    pedalLevelCompensation.setGainLinear (1.0f);
}

// The level gain is left alone, so clearing the pedals' tails does not fade the board in again.
void Pedalboard::reset() noexcept
{
    pedalCompressor.reset();
    boost.reset();
    distortion.reset();
    pedalChorus.reset();
    delay.reset();
}

void Pedalboard::setParameters (const Params& newParams) noexcept
{
    params = newParams;
    pedalCompressor.setParameters (params.compressor);
    boost.setParameters (params.boost);
    distortion.setParameters (params.distortion);
    pedalChorus.setParameters (params.chorus);
    delay.setParameters (params.delay);
}

void Pedalboard::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (params.compressorOn) pedalCompressor.process (block);
    if (params.boostOn)      boost.process (block);
    if (params.distortionOn) distortion.process (block);
    if (params.chorusOn)     pedalChorus.process (block);
    if (params.delayOn)      delay.process (block);

    pedalLevelCompensation.setGainDecibels (params.levelCompensationDb);
    pedalLevelCompensation.process (juce::dsp::ProcessContextReplacing<float> (block));
}
