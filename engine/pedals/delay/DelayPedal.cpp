#include "DelayPedal.h"

void DelayPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedSampleRate = spec.sampleRate;
    auto monoSpec = spec;
    monoSpec.numChannels = 1;
    for (auto* line : { &left, &right })
    {
        line->setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate * longestTimeSeconds));
        line->prepare (monoSpec);
    }
    prepared = true;
}

void DelayPedal::reset() noexcept
{
    left.reset();
    right.reset();
}

void DelayPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = block.getNumSamples();
    if (numSamples == 0 || block.getNumChannels() == 0 || ! prepared)
        return;

    // The time changes at once, with no glide.
    const auto delaySamples = (float) (params.timeMs * 0.001 * preparedSampleRate);
    left.setDelay (delaySamples);
    right.setDelay (delaySamples);
    const float feedback = params.feedback, wet = params.mix, dry = 1.0f - params.mix;

    // Pop the echo, push the input with the echo fed back, then mix.
    float* l = block.getChannelPointer (0);
    if (block.getNumChannels() >= 2)
    {
        float* r = block.getChannelPointer (1);
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float yL = left.popSample (0);
            const float yR = right.popSample (0);
            left.pushSample (0, l[i] + feedback * yL);
            right.pushSample (0, r[i] + feedback * yR);
            l[i] = wet * yL + dry * l[i];
            r[i] = wet * yR + dry * r[i];
        }
    }
    else
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float y = left.popSample (0);
            left.pushSample (0, l[i] + feedback * y);
            l[i] = wet * y + dry * l[i];
        }
    }
}
