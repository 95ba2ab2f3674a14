/*
 * Screens the text of a saved state block before JUCE's XML reader sees it. parse works out which
 * bytes that reader would take, runs both checks over them and then hands on the whole block
 * unchanged. A failed check gives an empty pointer, on which setStateInformation returns with the
 * parameters untouched.
 */
#include "StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace StateBlock
{
bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i++];
        const int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2
                        : (lead & 0xf8) == 0xf0 ? 3 : -1;
        // i already stands past the lead byte, so size - i is what remains: lead 0xe2 wants 2 more
        // bytes and fails when only 1 is left. The loop below therefore needs no bounds test.
        if (extra < 0 || (size_t) extra > size - i)
            return false;

        for (int k = 0; k < extra; ++k)
            if ((bytes[i++] & 0xc0) != 0x80)
                return false;
    }
    return true;
}

bool hasProcessingInstructionInside (const char* text, size_t size) noexcept
{
    const std::string_view view (text, size);
    size_t from = 0;

    // The leading declaration is the one processing instruction a state block has.
    if (view.substr (0, 5) == "<?xml")
    {
        const auto end = view.find ("?>");
        // A declaration that never closes counts as a hit, so parse refuses the block.
        if (end == std::string_view::npos)
            return true;
        from = end + 2;
    }
    return view.find ("<?", from) != std::string_view::npos;
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // Only the text getXmlFromBinary would read: from byte 8, the stated length at most.
    const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textLength = juce::jmin (sizeInBytes - 8, statedLength);
    if (textLength > 0)
    {
        const auto* text = static_cast<const char*> (juce::addBytesToPointer (data, 8));
        if (! isWellFormedUtf8 (text, (size_t) textLength) || hasProcessingInstructionInside (text, (size_t) textLength))
            return {};
    }

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
} // namespace StateBlock
