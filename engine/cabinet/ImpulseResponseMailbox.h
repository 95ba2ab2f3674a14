#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>

// Hands a decoded impulse response from the message thread to the audio thread, wait-free.
// The convolver's load calls must come from the thread that runs it, so the message thread
// posts here and the audio thread takes; the emptied holders come back through a few slots to
// be freed off the audio thread.
class ImpulseResponseMailbox
{
public:
    struct Letter
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    ~ImpulseResponseMailbox();

    // Message thread. A response the audio thread never took is replaced (and freed).
    void post (juce::AudioBuffer<float>&& samples, double sampleRate);
    // Message thread: frees the holders the audio thread has emptied.
    void collect() noexcept;

    bool hasWaitingLetter() const noexcept { return waiting.load (std::memory_order_relaxed) != nullptr; }

    // Audio thread. Calls `open (Letter&)` with the waiting response, if any and if there is a
    // free slot to give the emptied holder back; otherwise a later block takes it.
    template <typename Open>
    void take (Open&& open) noexcept
    {
        if (! hasWaitingLetter())
            return;

        auto free = std::find_if (emptied.begin(), emptied.end(), [] (const auto& slot) { return slot.load() == nullptr; });
        if (free == emptied.end())
            return;

        if (auto* letter = waiting.exchange (nullptr))
        {
            open (*letter);
            free->store (letter);
        }
    }

private:
    std::atomic<Letter*> waiting { nullptr };
    std::array<std::atomic<Letter*>, 4> emptied {};
};
