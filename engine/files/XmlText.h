#pragma once

#include <juce_core/juce_core.h>

// Checks outside text before the framework's XML parser sees it. That parser trusts its input:
// it reads past its buffers on bytes that are not UTF-8, loops for ever on a processing
// instruction followed by text inside an element, expands entities a DOCTYPE declares (one
// that names itself recurses until the stack runs out; a SYSTEM one opens any file) and
// recurses once per level of nesting. What we store needs none of that.
namespace XmlText
{
    struct Limits
    {
        size_t maxBytes;
        int maxDepth;    // elements inside elements
        int maxElements; // in the whole document
    };

    // Every byte sequence well-formed: 1 to 4 bytes, continuation bytes where the lead byte
    // says, none past the end. Zero bytes count as characters.
    bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

    // Why the parser must not be given this text, in words for the user ("it declares a
    // document type"), or empty when it may. Linear in the size; opens nothing.
    juce::String whyUntrusted (const char* text, size_t size, const Limits& limits);
}
