/*
 * Checks a saved state before JUCE decodes it. parse() calls getXmlFromBinary only when
 * whyUnreadable() finds nothing wrong with the header and the text. fromBase64() checks the
 * encoding alone, so the bytes it returns still have to go through parse().
 */
#include "StateBlock.h"

#include "XmlText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace StateBlock
{
namespace
{
constexpr XmlText::Limits stateLimits { maxBytes, 8, 4096 };
constexpr juce::uint32 magic = 0x21324356; // what copyXmlToBinary writes first
}

juce::String whyUnreadable (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return "it is too short to be a saved state";
    // The 9 is the 8-byte header and the closing zero byte, so a text of exactly maxBytes still
    // fits.
    if ((size_t) sizeInBytes > maxBytes + 9)
        return "it is larger than " + juce::String ((int) (maxBytes >> 10)) + " KB";
    if (juce::ByteOrder::littleEndianInt (data) != magic)
        return "it is not a saved state";

    // Only the text getXmlFromBinary would read: from byte 8, the stated length at most.
    const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // A 100-byte block that states 500 has 92 bytes checked; one that states 50 has 50.
    const auto textLength = juce::jmin (sizeInBytes - 8, statedLength);
    // A stated length of 2^31 or more turns negative in the cast and ends here too.
    if (textLength <= 0)
        return "it holds no settings";

    const auto* text = static_cast<const char*> (juce::addBytesToPointer (data, 8));
    return XmlText::whyUntrusted (text, (size_t) textLength, stateLimits);
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    if (whyUnreadable (data, sizeInBytes).isNotEmpty())
        return {};
    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

// The length must match the count exactly: "10." needs (10 * 8 + 5) / 6 = 14 characters after the
// dot.
std::optional<juce::MemoryBlock> fromBase64 (const char* text, size_t length)
{
    if (text == nullptr)
        return std::nullopt;
    while (length > 0 && text[length - 1] == '\0')
        --length;

    size_t count = 0, digits = 0;
    for (; digits < length && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    {
        count = count * 10 + (size_t) (text[digits] - '0');
        // Tested after each digit, so a long run of digits cannot overflow count.
        if (count > maxBytes)
            return std::nullopt;
    }
    if (digits == 0 || digits >= length || text[digits] != '.')
        return std::nullopt;

    // Each character carries six bits; the framework's encoder writes exactly as many as needed.
    if (length - digits - 1 != (count * 8 + 5) / 6)
        return std::nullopt;
    for (size_t i = digits + 1; i < length; ++i)
        if (const char c = text[i]; ! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                                       || c == '+' || c == '.'))
            return std::nullopt;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (text, (int) length)) || block.getSize() != count)
        return std::nullopt;
    return block;
}
} // namespace StateBlock
