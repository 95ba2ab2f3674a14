#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The saved state block (magic number, length, UTF-8 XML, zero byte) read defensively. The
// framework's getXmlFromBinary trusts the text to be UTF-8: a lead byte whose continuation
// bytes are missing makes its string and XML code read and write past their buffers.
namespace StateBlock
{
    // Every byte sequence well-formed: 1 to 4 bytes, continuation bytes where the lead byte
    // says, none past the end. Zero bytes count as characters.
    bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

    // A processing instruction ("<?...?>") after the leading declaration. The framework's
    // parser loops for ever on one that is followed by text inside an element.
    bool hasProcessingInstructionInside (const char* text, size_t size) noexcept;

    // The block's XML, or nothing when getXmlFromBinary would yield nothing, the text is not
    // well-formed UTF-8 or it holds a processing instruction past the declaration.
    std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);
}
