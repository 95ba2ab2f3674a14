#include "RoomReverb.h"

void RoomReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    reverbUnit.prepare (spec);
    reverbUnit.reset();
}

void RoomReverb::setParameters (const Params& newParams) noexcept
{
    active = newParams.active;

    // Set on every block, played or not, so the smoothing follows the knobs all the time.
    StereoReverb::Parameters parameters;
    parameters.roomSize = newParams.roomSize;
    parameters.damping = newParams.damping;
    parameters.wetLevel = newParams.wetLevel;
    parameters.dryLevel = newParams.dryLevel;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverbUnit.setParameters (parameters);
}

void RoomReverb::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = block.getNumChannels();

    if (active && (channels == 1 || channels == 2))
        reverbUnit.process (block);
}
