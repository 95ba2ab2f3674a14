#include "ImpulseResponseFile.h"

#include "AudioFileHeader.h"
#include "AudioFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace ImpulseResponseFile
{
std::optional<Response> read (const juce::File& file, juce::String* whyNot)
{
    auto refuse = [whyNot] (const juce::String& reason) -> std::optional<Response>
    {
        if (whyNot != nullptr)
            *whyNot = reason;
        return std::nullopt;
    };

    // At most this much is ever used; a compressed file is not decoded further to count it.
    const auto framesNeeded = (juce::int64) (maxSeconds * AudioFileHeader::maxSampleRate);
    auto opened = AudioFileReader::open (file, framesNeeded);
    const auto& reader = opened.reader;

    if (reader == nullptr)
        return refuse (opened.whyNot);
    if (reader->numChannels < 1 || reader->numChannels > AudioFileHeader::maxChannels)
        return refuse ("its header claims no channels or more than 64");
    if (! AudioFileHeader::isPlausible (*reader))
        return refuse ("its sample rate is outside 8 kHz to 768 kHz");
    if (opened.decodedLength < 1)
        return refuse ("it holds no samples");

    // The header's length is only a claim: cap it before sizing anything by it.
    const auto length = (int) juce::jmin (opened.decodedLength, (juce::int64) (maxSeconds * reader->sampleRate));
    const int channels = juce::jmin (2, (int) reader->numChannels);

    Response response;
    response.sampleRate = reader->sampleRate;
    response.samples.setSize (channels, length);
    response.samples.clear();

    if (! reader->read (response.samples.getArrayOfWritePointers(), channels, 0, length))
        return refuse ("its samples cannot be read");

    float peak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* x = response.samples.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
        {
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
            peak = juce::jmax (peak, std::abs (x[i]));
        }
    }

    // Below the convolver's -80 dB trim threshold the response would trim to nothing.
    if (! (peak >= 1.0e-4f))
        return refuse ("it is silent (quieter than -80 dB)");

    // The convolver normalises by energy; huge samples would overflow that sum to infinity.
    if (peak > 1.0f)
        response.samples.applyGain (1.0f / peak);

    return response;
}
} // namespace ImpulseResponseFile
