#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens an outside audio file for the framework's readers, by what it holds rather than its
// name: WAV (RIFF or RF64), AIFF, FLAC or Ogg Vorbis. Those readers trust the file: the WAV and
// AIFF ones size memory and loop by whatever a metadata chunk claims (a 26-byte "cue " chunk
// asks for gigabytes), and every one of them believes the length in the header, padding a file
// cut short with silence. So a WAV or AIFF reader is only shown the chunks that hold the
// format and the samples, and the length that counts is the one the file really holds.
namespace AudioFileReader
{
    struct Opened
    {
        std::unique_ptr<juce::AudioFormatReader> reader; // nothing when the file cannot be decoded
        juce::int64 declaredLength = 0;                  // frames the header claims
        juce::int64 decodedLength = 0;                   // frames really there (at most the claim)
        juce::String whyNot;                             // for the user, when there is no reader
    };

    // `framesNeeded` bounds the count of a compressed file's frames: a reader that only needs
    // the start need not decode the rest. Read no further than decodedLength: a compressed
    // file's reader still believes its header, and pads what is not there with silence.
    Opened open (const juce::File& file, juce::int64 framesNeeded = std::numeric_limits<juce::int64>::max());
}
