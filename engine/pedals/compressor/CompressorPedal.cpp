/*
 * Runs each of the first two channels through its own compressor state, then applies one make-up
 * gain to both; further channels pass unchanged, as does everything before prepare().
 */
#include "CompressorPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"

void CompressorPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    auto setup = spec;
    // Both channel states exist whatever channel count the spec gives, so a stereo block still
    // finds a state for channel 1 after a mono preparation.
    setup.numChannels = (juce::uint32) maxChannels;
    compressor.prepare (setup);
    prepared = true;
}

void CompressorPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (! prepared)
        return;

    // The settings go in as the pedal plays: a switched-off pedal's knobs cost nothing.
    compressor.setThreshold (params.thresholdDb);
    compressor.setRatio (params.ratio);
    compressor.setAttack (params.attackMs);
    compressor.setRelease (params.releaseMs);

    const auto numChannels = juce::jmin (block.getNumChannels(), maxChannels);
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        float* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            x[i] = compressor.processSample ((int) ch, x[i]);
    }

    if (numChannels > 0)
        applyBlockGain (block.getSubsetChannelBlock (0, numChannels), Decibels::toGain (params.makeUpDb));
}
