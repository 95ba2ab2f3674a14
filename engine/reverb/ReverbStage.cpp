// Room reverb after the master volume.
#include "../VirtualAmplifierProcessor.h"

void VirtualAmplifierProcessor::updateReverbSettings()
{
    const float mix = valueOf (raw.reverbMix) / 10.0f;

    juce::Reverb::Parameters parameters;
    parameters.roomSize = valueOf (raw.reverbSize) / 10.0f;
    parameters.damping = valueOf (raw.reverbDamping) / 10.0f;
    // A mix setting of 4 becomes 0.4, so wet is 0.2 and dry 0.8; at 10 both are 0.5.
    parameters.wetLevel = 0.5f * mix;
    parameters.dryLevel = 1.0f - 0.5f * mix;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverbUnit.setParameters (parameters);
}

void VirtualAmplifierProcessor::processReverb (juce::dsp::AudioBlock<float> block)
{
    const auto channels = block.getNumChannels();

    // When switched off, at a mix of 0.01 or less, or with more than two channels, the block
    // passes unchanged and the reverb does not advance.
    if (isPrepared.load() && isOn (raw.pedReverbOn) && valueOf (raw.reverbMix) > 0.01f
        && (channels == 1 || channels == 2))
        reverbUnit.process (block);
}
