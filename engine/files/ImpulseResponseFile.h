#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

// Reads a user's impulse-response file into memory, ready for the convolver. The convolver's
// own loader believes the file's header (lengths and rates that overflow, NaN samples that
// poison every later block), so the file is checked and cleaned here first.
namespace ImpulseResponseFile
{
    // Longest response taken, in seconds at the file's own rate; the rest is dropped. A
    // cabinet needs well under a second and a room a second or two; a minutes-long file would
    // cost the audio thread far more than a block's time.
    inline constexpr double maxSeconds = 2.0;

    struct Response
    {
        juce::AudioBuffer<float> samples; // at most two channels, finite, peak at most 1
        double sampleRate = 0.0;
    };

    // Nothing when the file holds no usable audio: not a regular file, unreadable, no channels
    // or more than 64, no samples, a rate outside 8 kHz to 768 kHz, or silence once non-finite
    // samples are out. `whyNot`, when given, then says which, in words for the user.
    std::optional<Response> read (const juce::File& file, juce::String* whyNot = nullptr);
}
