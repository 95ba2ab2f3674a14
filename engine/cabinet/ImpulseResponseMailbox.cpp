/*
 * Moves letters by atomic exchange, so that each pointer has one owner at a time, and frees
 * emptied holders before posting.
 */
#include "ImpulseResponseMailbox.h"

ImpulseResponseMailbox::~ImpulseResponseMailbox()
{
    delete waiting.exchange (nullptr);
    collect();
}

void ImpulseResponseMailbox::post (juce::AudioBuffer<float>&& samples, double sampleRate)
{
    collect();
    delete waiting.exchange (new Letter { std::move (samples), sampleRate });
}

void ImpulseResponseMailbox::collect() noexcept
{
    for (auto& slot : emptied)
        delete slot.exchange (nullptr);
}
