#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The app's settings file, checked before the framework's reader sees it and saved without
// breaking what the user set up around it. The framework's PropertiesFile parses whatever it
// finds (the XML parser trusts its input, the "filterState" decoder sizes memory by whatever
// the text says), replaces a link with a regular file and drops the file's mode when it saves.
namespace SettingsFile
{
    struct Prepared
    {
        juce::File file;       // where to read and write: the link's target when the path is a link
        bool writable = true;  // a read-only file stays as the user made it
        juce::String problem;  // what the user is told once, or empty
    };

    // Looks at the settings file at `path`. One that cannot be read (not a regular file, too
    // large, untrusted XML, not a settings file, a saved rig that cannot be restored) is renamed
    // to "<name>.unreadable" beside itself, never deleted, and the app starts with defaults.
    Prepared prepare (const juce::File& path);

    // Writes the settings when they changed, keeping the file's permissions (never more open
    // than they were, even while it is written). Returns false when they could not be written.
    bool save (juce::PropertiesFile& settings);
}
