#include "CompressorPedal.h"

#include "../../dsp/BlockGain.h"
#include "../../dsp/Decibels.h"

void CompressorPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    compressor.prepare (spec);
    compressor.setAttack (10.0f);
    compressor.setRelease (100.0f);
}

void CompressorPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Applied here, not when set: the compressor recomputes its coefficients on each call.
    compressor.setThreshold (params.thresholdDb);
    compressor.setRatio (params.ratio);
    compressor.setAttack (params.attackMs);
    compressor.setRelease (params.releaseMs);

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            x[i] = compressor.processSample ((int) ch, x[i]);
    }

    applyBlockGain (block, Decibels::toGain (params.makeUpDb));
}
