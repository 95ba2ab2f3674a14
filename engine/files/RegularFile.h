#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Opens outside files only when they are regular files. The framework's streams open a FIFO
// with a blocking open() (the message thread waits for ever) and read a device such as
// /dev/zero without end. A link is followed; what it leads to must be a regular file.
namespace RegularFile
{
    struct Bytes
    {
        std::optional<juce::MemoryBlock> data;
        juce::String whyNot; // in words for the user, when data is empty
    };

    // The whole file, when it is a regular file of at most maxBytes.
    Bytes read (const juce::File& file, size_t maxBytes);

    // A stream over the file, or nothing (and `whyNot`) when it is not a regular file.
    std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String& whyNot);
}
