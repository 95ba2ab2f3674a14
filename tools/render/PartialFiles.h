#pragma once

#include <juce_core/juce_core.h>

// Output files still being written, removed if the renderer is interrupted: a render stopped
// by Ctrl-C or a kill would otherwise leave its hidden partial file, as large as the render
// got, beside the output. POSIX only; on Windows nothing is registered and nothing removed.
namespace PartialFiles
{
    // From now on SIGINT and SIGTERM remove every live partial file, then end the process
    // with that signal. A signal the caller's shell ignores stays ignored.
    void removeOnInterruption();

    // Registers `file` while it lives. Made before the file is created and destroyed only once
    // it has been moved into place or deleted.
    class Live
    {
    public:
        explicit Live (const juce::File& file);
        ~Live();

        Live (const Live&) = delete;
        Live& operator= (const Live&) = delete;

    private:
        int slot = -1;
    };
}
