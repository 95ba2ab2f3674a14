#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace AudioFileHeader
{
    inline constexpr double minSampleRate = 8000.0, maxSampleRate = 768000.0;
    // More channels than any real recording has: a damaged or hostile header. The count is
    // unsigned, and a WAV header's 0xfa00 reads as 4294965760, negative as an int.
    inline constexpr unsigned int maxChannels = 64;

    // What the header claims could be a real recording: 1 to 64 channels at 8 kHz to 768 kHz.
    inline bool isPlausible (const juce::AudioFormatReader& reader)
    {
        return reader.numChannels >= 1 && reader.numChannels <= maxChannels
            && reader.sampleRate >= minSampleRate && reader.sampleRate <= maxSampleRate;
    }
}
