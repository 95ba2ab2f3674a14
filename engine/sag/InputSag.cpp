#include "InputSag.h"

#include "../dsp/BlockGain.h"

namespace
{
// One step over n samples of a one-pole smoother: what n per-sample steps towards a fixed
// target come to, 1 - (1 - c)^n with c = 1 - exp (-1 / (rate t)).
float stepOver (size_t numSamples, float sampleRate, float seconds) noexcept
{
    return 1.0f - std::exp (-(float) numSamples / (sampleRate * seconds));
}
} // namespace

void InputSag::process (juce::dsp::AudioBlock<float> block, float gateEnvelope) noexcept
{
    const auto n = block.getNumSamples();
    if (n == 0)
        return;

    if (gateEnvelope > followAbove)
        envelope += (gateEnvelope - envelope) * stepOver (n, sampleRate, attackSeconds);
    else
        envelope += (0.0f - envelope) * stepOver (n, sampleRate, releaseSeconds);

    applyBlockGain (block, getGain());
}
