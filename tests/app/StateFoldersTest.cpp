/*
 * Checks the folder that factory presets are expected in for a given program path, and where the
 * load and save dialogs start for a given last file. The dialog test is a table that varies the
 * last path and the presets folder while the documents folder stays the same.
 */
#include "StateFolders.h"

#include <gtest/gtest.h>

namespace
{
class StateDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("brontal-state-folders");
        ASSERT_TRUE (root.getChildFile ("bin").createDirectory());
        ASSERT_TRUE (presets.createDirectory());
        ASSERT_TRUE (program.create());
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File root;
    juce::File program = root.getChildFile ("bin/brontal");
    juce::File presets = root.getChildFile ("share/brontal/presets");
    juce::File documents = root.getChildFile ("Documents");
};
} // namespace

TEST_F (StateDialogs, FactoryPresetsLieBesideTheInstalledProgramEvenThroughALink)
{
   #if JUCE_WINDOWS
    EXPECT_EQ (StateFolders::factoryPresets (root.getChildFile ("Brontal.exe")), root.getChildFile ("presets"));
   #else
    EXPECT_EQ (StateFolders::factoryPresets (program), presets);
    // ~/bin/brontal -> PREFIX/bin/brontal: the presets of PREFIX, not of ~.
    const auto elsewhere = root.getChildFile ("home/bin/brontal");
    // The link's own folder has to exist before the link can be made in it.
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.createSymbolicLink (elsewhere, true));
    EXPECT_EQ (StateFolders::factoryPresets (elsewhere), presets);
   #endif
}

TEST_F (StateDialogs, LoadingStartsAmongThePresetsUntilAStateFileWasUsedAndSavingNeverOnOne)
{
    const auto mine = documents.getChildFile ("mine.state").getFullPathName();
    const auto preset = presets.getChildFile ("Jazz Box.state").getFullPathName();
    // This folder is never created, which is what moves a first load from the presets to the
    // documents.
    const auto missing = root.getChildFile ("not installed");

    struct Case { juce::String last; juce::File presets, load, save; };
    const std::vector<Case> cases {
        { {}, presets, presets, documents },                         // a first start
        { {}, missing, documents, documents },                       // built, not installed
        { mine, presets, juce::File (mine), juce::File (mine) },     // the user's own file
        { preset, presets, juce::File (preset), documents },         // a preset loaded last
        { "relative.state", presets, presets, documents },           // not a path this system reads
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("last: '" + c.last + "', presets: " + c.presets.getFullPathName());
        // Loading returns to the last file even when it is a preset, while saving returns only to
        // a file outside the presets: after "Jazz Box.state", loading starts on that file and
        // saving in the documents.
        EXPECT_EQ (StateFolders::whereToLoad (c.last, c.presets, documents), c.load);
        EXPECT_EQ (StateFolders::whereToSave (c.last, c.presets, documents), c.save);
    }
}
