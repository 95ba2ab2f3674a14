/*
 * Runs the preset tool and the renderer as separate processes and checks the files and messages
 * they leave behind. The fixture gives each test its own temporary folder, and makeAll fills a
 * folder with everything the preset tool writes. Tests then read those files back and compare them
 * with FactoryPresets::stateOf, the common reference for the state files, the LV2 text and the
 * VST3 chunk. The last test renders audio and compares the results byte for byte.
 */
#include "FactoryPresets.h"
#include "RenderToolSupport.h"

#include <gtest/gtest.h>

namespace
{
// Runs brontal-presets; its exit code.
int runPresetsTool (const juce::StringArray& args)
{
    juce::StringArray command { BRONTAL_PRESETS_TOOL };
    command.addArray (args);
    juce::ChildProcess process;
    // -1 marks a tool that could not be started, so a caller expecting 0 fails in that case too.
    if (! process.start (command))
        return -1;
    // Reading to the end of the output comes before the wait: a process with a full pipe would
    // block and never exit. The time limit therefore starts only once the output has ended.
    process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}

// Every file under `folder`, by its path inside it.
std::map<juce::String, juce::MemoryBlock> contents (const juce::File& folder)
{
    // Relative paths as keys let two trees in different places compare equal. The comparison
    // covers both the set of files and their bytes.
    std::map<juce::String, juce::MemoryBlock> files;
    // The index creates an empty block that the load then fills, so a file that cannot be read
    // still has an entry.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        file.loadFileAsData (files[file.getRelativePathFrom (folder)]);
    return files;
}

// Reads a little-endian number. It is copied out because the offset need not be aligned for a
// 64-bit read, as with list + 12 below. The caller makes sure that offset + 8 lies within the
// data.
juce::int64 readInt64 (const juce::MemoryBlock& data, size_t offset)
{
    juce::int64 value = 0;
    std::memcpy (&value, static_cast<const char*> (data.getData()) + offset, sizeof (value));
    return juce::ByteOrder::swapIfBigEndian (value);
}

// What a framework manifest holds before the presets go in: the plug-in, its UI, one program preset.
const char* const frameworkManifest =
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "\n"
    "<https://brontal.invalid/plugins/brontal>\n\ta lv2:Plugin ;\n\tlv2:binary <libBrontal.so> ;\n\trdfs:seeAlso <dsp.ttl> .\n"
    "\n"
    "<https://brontal.invalid/plugins/brontal:UI>\n\ta ui:X11UI ;\n\tlv2:binary <libBrontal.so> ;\n\trdfs:seeAlso <ui.ttl> .\n"
    "\n"
    "<https://brontal.invalid/plugins/brontal:preset1>\n\ta pset:Preset ;\n\trdfs:label \"\" ;\n"
    "\tstate:state [ <https://brontal.invalid/plugins/brontal:Program> \"0\"^^xsd:int ; ] .\n\n";

class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder exists after createDirectory.
        dir = juce::File::createTempFile ("brontal-presets-test");
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    // The tool's whole output in `folder`, with a bundle made from the framework's manifest.
    void makeAll (const juce::File& folder)
    {
        // The manifest has to be in place before the tool runs, because the tool works on the
        // bundle it is given and keeps the plug-in's own entries.
        const auto bundle = folder.getChildFile ("Brontal.lv2");
        ASSERT_TRUE (bundle.createDirectory());
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText (frameworkManifest));
        ASSERT_EQ (runPresetsTool ({ "--states", folder.getChildFile ("states").getFullPathName(),
                                     "--vst3", folder.getChildFile ("vst3").getFullPathName(),
                                     "--lv2", bundle.getFullPathName() }), 0);
    }

    juce::File dir;
};
} // namespace

TEST_F (PresetFiles, EveryRunWritesTheSameBytesAndTheBuildShipsThem)
{
    makeAll (dir.getChildFile ("a"));
    makeAll (dir.getChildFile ("b"));
    const auto a = contents (dir.getChildFile ("a")), b = contents (dir.getChildFile ("b"));
    // A bank of 18 presets gives 2 * 18 + 2 = 38 files. An extra or missing file shows up here
    // even if both runs agree.
    EXPECT_EQ (a.size(), 2 * FactoryPresets::bank().size() + 2); // states, VST3 files, manifest, presets.ttl
    EXPECT_TRUE (a == b);

    // A second run over the same bundle replaces its presets instead of adding to them.
    const auto bundle = dir.getChildFile ("a/Brontal.lv2");
    // Only the bundle is passed this time. The map a was read before this run, so it serves as the
    // picture of the folder that must not change.
    ASSERT_EQ (runPresetsTool ({ "--lv2", bundle.getFullPathName() }), 0);
    EXPECT_TRUE (contents (dir.getChildFile ("a")) == a);

    // The build's files are this bank's.
    const juce::File built (BRONTAL_PRESETS_DIR);
    // Whole folders are compared, so a file left in the build from a preset since renamed or
    // removed fails as well.
    for (const auto* folder : { "states", "vst3" })
        EXPECT_TRUE (contents (built.getChildFile (folder)) == contents (dir.getChildFile ("a").getChildFile (folder))) << folder;

    for (const auto& preset : FactoryPresets::bank())
        EXPECT_EQ (a.at (juce::String ("states/") + preset.name + ".state"), FactoryPresets::stateOf (preset)) << preset.name;
}

TEST_F (PresetFiles, TheManifestKeepsThePluginAndListsTheBankInsteadOfTheProgram)
{
    makeAll (dir);
    const auto manifest = dir.getChildFile ("Brontal.lv2/manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<https://brontal.invalid/plugins/brontal>\n\ta lv2:Plugin ;"));
    EXPECT_TRUE (manifest.contains ("a ui:X11UI"));
    // The framework's single program preset must be gone, or a host would list it beside the bank.
    // The closing bracket keeps the match to this exact name, so a longer one such as preset10
    // would not count.
    EXPECT_FALSE (manifest.contains (":preset1>"));
    EXPECT_FALSE (manifest.contains (":Program>"));
    const auto presets = dir.getChildFile ("Brontal.lv2/presets.ttl").loadFileAsString();
    for (const auto& preset : FactoryPresets::bank())
    {
        SCOPED_TRACE (preset.name);
        // Label and link are matched as one string, so the label must be followed directly by the
        // reference to the file that holds the state.
        EXPECT_TRUE (manifest.contains ("rdfs:label \"" + juce::String (preset.name) + "\" ;\n\trdfs:seeAlso <presets.ttl> ."));
        // The framework's text form of the state, as its LV2 wrapper saves and restores it.
        EXPECT_TRUE (presets.contains ("\"" + FactoryPresets::stateOf (preset).toBase64Encoding() + "\""));
    }
}

TEST_F (PresetFiles, AVst3FileHoldsTheStateWhereItsChunkListSays)
{
    makeAll (dir);
    for (const auto& preset : FactoryPresets::bank())
    {
        SCOPED_TRACE (preset.name);
        juce::MemoryBlock file;
        ASSERT_TRUE (dir.getChildFile ("vst3").getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (file));
        // The header takes 48 bytes, and its last 8, from byte 40, hold the position of the chunk
        // list. This check makes the read below valid.
        ASSERT_GT (file.getSize(), 48u);
        EXPECT_EQ (file.getBitRange (0, 32), juce::ByteOrder::littleEndianInt ("VST3"));

        const auto list = (size_t) readInt64 (file, 40);
        // The list is 8 bytes of head and three entries of 20: a 4-byte id, an 8-byte offset and
        // an 8-byte size. That makes 68 bytes, with entries at list + 8, + 28 and + 48.
        ASSERT_LE (list + 8 + 3 * 20, file.getSize());
        EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + list, "List", 4), 0);
        EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + list + 8, "Comp", 4), 0);
        // The first entry starts at list + 8, so its offset follows the id at + 12 and its size is
        // at + 20.
        const auto offset = (size_t) readInt64 (file, list + 12), size = (size_t) readInt64 (file, list + 20);
        // Must hold before the next line copies size bytes from that offset.
        ASSERT_LE (offset + size, file.getSize());
        EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (file.getData()) + offset, size), FactoryPresets::stateOf (preset));
        EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + list + 28, "Cont", 4), 0);
        EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + list + 48, "Info", 4), 0);
        EXPECT_EQ (list + 8 + 3 * 20, file.getSize()) << "the chunk list ends the file";
    }
}

TEST_F (PresetFiles, RendererListsAndRendersThePresetsAsTheirStateFiles)
{
    using render_testing::runRender;
    auto result = runRender ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    ASSERT_EQ ((size_t) lines.size(), FactoryPresets::bank().size());
    // One line for each preset, in bank order, with a tab between name and description.
    for (size_t i = 0; i < FactoryPresets::bank().size(); ++i)
        EXPECT_EQ (lines[(int) i], juce::String (FactoryPresets::bank()[i].name) + "\t" + FactoryPresets::bank()[i].description);

    const auto input = dir.getChildFile ("in.wav");
    render_testing::writeWav (input, testing_support::sine (1, 24000, 48000.0, 220.0, 0.3f), 48000.0, 24);
    // The state file comes from the build, not from this test's folder, so the renderer's own bank
    // is compared with the shipped files.
    const auto stateFile = juce::File (BRONTAL_PRESETS_DIR).getChildFile ("states/Singing Lead.state");
    const auto byPreset = dir.getChildFile ("preset.wav"), byState = dir.getChildFile ("state.wav");
    const auto saved = dir.getChildFile ("saved.state");
    // Any case, as the user types it.
    result = runRender ({ input.getFullPathName(), byPreset.getFullPathName(), "--preset", "singing lead",
                          "--save-state", saved.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_EQ (runRender ({ input.getFullPathName(), byState.getFullPathName(), "--state", stateFile.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock a, b, savedState, shipped;
    ASSERT_TRUE (byPreset.loadFileAsData (a) && byState.loadFileAsData (b));
    // 24000 frames of 8 bytes are 192000 bytes. Without this lower limit two empty outputs would
    // count as equal.
    EXPECT_GT (a.getSize(), 24000u * 8);
    EXPECT_TRUE (a == b) << "--preset renders differently from its state file";
    ASSERT_TRUE (saved.loadFileAsData (savedState) && stateFile.loadFileAsData (shipped));
    // Saving after loading a preset must give back the shipped bytes, so the state survives a
    // round trip through the processor.
    EXPECT_TRUE (savedState == shipped);

    struct Case { juce::StringArray args; const char* expected; };
    // An unknown name, a missing value and two sources of state at once. Each case names the
    // earlier render as its output, so that the check after the loop can tell whether a refused
    // run touched it.
    const std::vector<Case> cases {
        { { input.getFullPathName(), byPreset.getFullPathName(), "--preset", "Nonexistent" }, "no factory preset is called 'Nonexistent'" },
        { { input.getFullPathName(), byPreset.getFullPathName(), "--preset" }, "--preset needs" },
        { { input.getFullPathName(), byPreset.getFullPathName(), "--preset", "Jazz Box", "--state", stateFile.getFullPathName() },
          "use one of them" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        result = runRender (c.args);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        // After trimming, the message must be a single line, with no usage text or second error
        // behind it.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1);
    }
    juce::MemoryBlock after; // loadFileAsData appends
    ASSERT_TRUE (byPreset.loadFileAsData (after));
    // Here a still holds the bytes read before the refused runs.
    EXPECT_TRUE (a == after) << "a refused command line changed the output";
}
