#pragma once

#include <juce_core/juce_core.h>

namespace AtomicFile
{
    // Writes `data` to a temporary file beside `target` and moves it into place only once
    // every byte is written and flushed. On any failure (a full disk, a file size limit, an
    // unwritable folder) `target` keeps its old contents and false is returned.
    // The framework's File::replaceWithData ignores a failed write and moves the partial file
    // into place.
    bool write (const juce::File& target, const juce::MemoryBlock& data);
}
