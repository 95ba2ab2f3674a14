/*
 * Replaces a file's contents through a temporary file, whose stream is closed before the move.
 */
#include "AtomicFile.h"

namespace AtomicFile
{
bool write (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;
        // Buffered bytes may fail only here, so the status comes after.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace AtomicFile
