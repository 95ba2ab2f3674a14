#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The saved state block (magic number, length, UTF-8 XML, zero byte) read defensively, from
// hosts, files and the framework's text form alike. Nothing reaches the framework's XML parser
// or Base64 decoder before it is checked here.
namespace StateBlock
{
    // A state is about 2 KB, with a file path or two: anything near this is not one.
    inline constexpr size_t maxBytes = 1 << 20;

    // The block's XML, or nothing when getXmlFromBinary would yield nothing or the text is
    // untrusted (see XmlText; a state nests two levels deep).
    std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

    // Why the block is refused, in words for the user ("it declares a document type"), or
    // empty when parse() would read it.
    juce::String whyUnreadable (const void* data, int sizeInBytes);

    // The framework's text form of a block ("N." then the bytes in its own Base64 alphabet),
    // decoded only when N is a plain count up to maxBytes: its decoder sizes the block by
    // whatever N says ("-1." asks for all of memory). A trailing zero byte is allowed.
    std::optional<juce::MemoryBlock> fromBase64 (const char* text, size_t length);
}
