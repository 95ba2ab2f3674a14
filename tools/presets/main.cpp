// brontal-presets: writes the factory bank's files for the build and the packages.
//   brontal-presets [--states DIR] [--vst3 DIR] [--lv2 BUNDLE]
// --states: one saved state per preset (NAME.state), as "Load a saved state..." reads them;
// --vst3: NAME.vstpreset; --lv2: presets.ttl in the bundle, and the bundle's manifest.ttl
// listing them.
#include "AtomicFile.h"
#include "PresetFiles.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
bool fail (const juce::String& message)
{
    std::fprintf (stderr, "brontal-presets: %s\n", message.toRawUTF8());
    return false;
}

bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // Left alone when the bytes are already there, so that a rebuild changes no time stamp.
    if (juce::MemoryBlock existing; file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
        return true;
    return AtomicFile::write (file, data) || fail ("cannot write '" + file.getFullPathName() + "'");
}

bool writeText (const juce::File& file, const juce::String& text)
{
    return writeFile (file, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

bool makeFolder (const juce::File& folder)
{
    return folder.createDirectory().wasOk() || fail ("cannot make the folder '" + folder.getFullPathName() + "'");
}

bool writeStates (const juce::File& folder)
{
    if (! makeFolder (folder))
        return false;
    for (const auto& preset : FactoryPresets::bank())
        if (! writeFile (folder.getChildFile (PresetFiles::fileStem (preset) + ".state"), FactoryPresets::stateOf (preset)))
            return false;
    return true;
}

bool writeVst3 (const juce::File& folder)
{
    if (! makeFolder (folder))
        return false;
    for (const auto& preset : FactoryPresets::bank())
        if (! writeFile (folder.getChildFile (PresetFiles::fileStem (preset) + ".vstpreset"),
                         PresetFiles::vst3Preset (preset, FactoryPresets::stateOf (preset))))
            return false;
    return true;
}

bool writeLv2 (const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    if (! manifestFile.existsAsFile())
        return fail ("no manifest.ttl in '" + bundle.getFullPathName() + "'");
    return writeText (bundle.getChildFile ("presets.ttl"), PresetFiles::lv2PresetsTurtle())
        && writeText (manifestFile, PresetFiles::lv2ManifestWithPresets (manifestFile.loadFileAsString()));
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework; // the processor's parameters need a message manager
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (argc < 3 || argc % 2 == 0)
    {
        std::fprintf (stderr, "usage: brontal-presets [--states DIR] [--vst3 DIR] [--lv2 BUNDLE]\n");
        return 2;
    }

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        const auto target = cwd.getChildFile (juce::String::fromUTF8 (argv[i + 1]));
        bool ok = false;
        if (option == "--states")    ok = writeStates (target);
        else if (option == "--vst3") ok = writeVst3 (target);
        else if (option == "--lv2")  ok = writeLv2 (target);
        else                         ok = fail ("unknown option '" + option + "'");
        if (! ok)
            return 1;
    }
    return 0;
}
