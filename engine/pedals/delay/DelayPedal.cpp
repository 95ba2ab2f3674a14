#include "DelayPedal.h"

void DelayPedal::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    auto monoSpec = spec;
    monoSpec.numChannels = 1;
    for (auto* line : { &left, &right })
    {
        line->setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate * longestTimeSeconds));
        line->prepare (monoSpec);
        line->reset();
    }
}

void DelayPedal::reset() noexcept
{
    left.reset();
    right.reset();
}

void DelayPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const float feedback = params.feedback;
    const float wet = params.mix;
    const float dry = 1.0f - wet;

    const auto delaySamples = (float) (params.timeMs * 0.001 * sampleRate);
    left.setDelay (delaySamples);
    right.setDelay (delaySamples);

    const auto numSamples = block.getNumSamples();
    if (numSamples == 0 || block.getNumChannels() == 0)
        return;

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
