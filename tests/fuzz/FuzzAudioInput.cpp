// AudioFileReader::open on arbitrary file bytes, then reading what it says is really there.
// Values are not judged (a float file may hold NaN): a hostile file must not crash, hang or
// take unbounded memory, and what the opener reports must hold together.
#include "FuzzSupport.h"

#include "AudioFileReader.h"

#include <vector>

namespace
{
constexpr juce::int64 framesToRead = 1 << 16;
constexpr int samplesPerBlock = 1 << 16; // over all channels, so a file with thousands stays small
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto dir = fuzz::freshFolder ("audio");
    // No extension: the opener goes by what the file holds.
    const auto file = dir.getChildFile ("input");
    // replaceWithData deletes the file for an empty input.
    if (! (size == 0 ? file.create().wasOk() : file.replaceWithData (data, size)))
        fuzz::fail ("cannot write the scratch file");

    const auto opened = AudioFileReader::open (file);
    auto* reader = opened.reader.get();
    if (reader == nullptr)
    {
        if (opened.whyNot.isEmpty())
            fuzz::fail ("a refusal without a reason");
        return 0;
    }

    // What is decoded is no more than the claim, and all of it within the reader's reach.
    if (opened.decodedLength < 0 || opened.decodedLength > opened.declaredLength
        || opened.decodedLength > reader->lengthInSamples)
    {
        std::fprintf (stderr, "declared %lld, decoded %lld, reader's length %lld\n", (long long) opened.declaredLength,
                      (long long) opened.decodedLength, (long long) reader->lengthInSamples);
        fuzz::fail ("the lengths do not hold together");
    }
    // No format the opener takes stores more than 65535 channels.
    if (reader->numChannels < 1 || reader->numChannels > 65535 || ! (reader->sampleRate > 0))
    {
        std::fprintf (stderr, "%u channels at %g Hz\n", reader->numChannels, reader->sampleRate);
        fuzz::fail ("a reader with no channels, impossibly many or no sample rate");
    }

    const int channels = (int) reader->numChannels;
    const int blockFrames = juce::jmax (1, samplesPerBlock / channels);
    std::vector<std::vector<float>> buffers ((size_t) channels, std::vector<float> ((size_t) blockFrames));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    const auto total = juce::jmin (opened.decodedLength, framesToRead);
    volatile float sink = 0;
    for (juce::int64 start = 0; start < total; start += blockFrames)
    {
        const int n = (int) juce::jmin ((juce::int64) blockFrames, total - start);
        reader->read (pointers.data(), channels, start, n);
        for (const auto& b : buffers)
            for (int i = 0; i < n; ++i)
                if (std::isfinite (b[(size_t) i]))
                    sink = sink + b[(size_t) i];
    }
    return 0;
}
