/*
 * Scales the block in place by the stored linear gain.
 */
#include "DriveCompensation.h"

#include "../dsp/BlockGain.h"

void DriveCompensation::process (juce::dsp::AudioBlock<float> block) noexcept
{
    applyBlockGain (block, params.gain);
}
