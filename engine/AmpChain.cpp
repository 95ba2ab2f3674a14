#include "AmpChain.h"

#include <array>

AmpChain::AmpChain()
{
    for (auto* gain : { &masterGain, &outputGain })
    {
        gain->setGainLinear (0.0f);
        gain->setRampDurationSeconds (0.0);
    }
}

void AmpChain::prepare (const juce::dsp::ProcessSpec& spec, const Params& current)
{
    pedals.prepare (spec);
    gate.prepare (spec);
    sag.prepare (spec);
    limiter.prepare (spec);
    preamp.prepare (spec);
    cabinet.prepare (spec, current.cabinet);
    eq.prepare (spec, current.eq);
    toneStack.prepare (spec);
    driveCompensation.prepare (spec);
    masterGain.prepare (spec);
    reverb.prepare (spec);
    outputGain.prepare (spec);
}

void AmpChain::reset() noexcept
{
    pedals.reset();
    gate.reset();
    sag.reset();
    limiter.reset();
    preamp.reset();
    cabinet.reset();
    eq.reset();
    toneStack.reset();
    driveCompensation.reset();
    reverb.reset();
}

void AmpChain::setParameters (const Params& p) noexcept
{
    pedals.setParameters (p.pedals);
    gate.setParameters (p.gate);
    limiter.setParameters (p.limiter);
    preamp.setParameters (p.preamp);
    cabinet.setParameters (p.cabinet);
    eq.setParameters (p.eq);
    toneStack.setParameters (p.toneStack);
    driveCompensation.setParameters (p.driveCompensation);
    masterGain.setGainDecibels (p.masterDb);
    reverb.setParameters (p.reverb);
    outputGain.setGainDecibels (p.outputDb);
}

void AmpChain::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const juce::dsp::ProcessContextReplacing<float> context (block);

    processPedals (block);
    inputStages (block);
    preamp.process (block);
    cabinet.process (block);
    eq.process (block);
    toneStack.process (block);
    driveCompensation.process (block);
    masterGain.process (context);
    reverb.process (block);
    outputGain.process (context);
}

void AmpChain::processPedals (juce::dsp::AudioBlock<float> block) noexcept
{
    pedals.process (block);
}

namespace
{
// `fixedChannels` 1 or 2 unrolls the channel loops; 0 takes the block's count.
template <size_t fixedChannels>
void runInputStages (NoiseGate& gate, InputSag& sag, InputLimiter& limiter, juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t numChannels = fixedChannels != 0 ? fixedChannels : block.getNumChannels();
    const size_t numSamples = block.getNumSamples();
    std::array<float*, 2> fixed {};
    for (size_t ch = 0; ch < fixedChannels; ++ch)
        fixed[ch] = block.getChannelPointer (ch);
    auto channel = [&] (size_t ch) { return fixedChannels != 0 ? fixed[ch] : block.getChannelPointer (ch); };

    // On copies, so that their states stay in registers: stores to the samples could alias them.
    auto g = gate;
    auto s = sag;
    auto l = limiter;

    for (size_t i = 0; i < numSamples; ++i)
    {
        float peak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (channel (ch)[i]));

        const float gateGain = g.nextGain (peak);
        const float sagGain = s.nextGain (g.getEnvelope());

        float limiterPeak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& sample = channel (ch)[i];
            sample = sample * gateGain * sagGain;
            limiterPeak = juce::jmax (limiterPeak, std::abs (sample));
        }

        const float limiterGain = l.nextGain (limiterPeak);
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& sample = channel (ch)[i];
            sample = l.clip (sample * limiterGain);
        }
    }

    gate = g;
    sag = s;
    limiter = l;
}
} // namespace

void AmpChain::inputStages (juce::dsp::AudioBlock<float> block) noexcept
{
    switch (block.getNumChannels())
    {
        case 1:  runInputStages<1> (gate, sag, limiter, block); break;
        case 2:  runInputStages<2> (gate, sag, limiter, block); break;
        default: runInputStages<0> (gate, sag, limiter, block); break;
    }
}
