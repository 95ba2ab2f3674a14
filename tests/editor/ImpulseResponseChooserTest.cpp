// Where the "LOAD IR" dialog opens and how the loaded response is named.
#include "ImpulseResponseChooser.h"

#include <gtest/gtest.h>

namespace
{
TEST (ImpulseResponseChooser, OpensWhereTheLastResponseCameFromWhileThatFolderExists)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // TemporaryFile only picks an unused name and creates nothing on disk, so the directory has to
    // be made before any case can count on it existing.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto kept = folder.getFile().getChildFile ("room.wav").getFullPathName();
    // The subfolder "removed" is never created, while its parent does exist: the expected result
    // is home, not the nearest surviving ancestor.
    const auto gone = folder.getFile().getChildFile ("removed").getChildFile ("room.wav").getFullPathName();

    struct Case { const char* what; juce::String lastPath; juce::File expected; };
    const Case cases[] {
        { "folder still there (the file need not be)", kept, folder.getFile() },
        { "folder removed", gone, home },
        { "none loaded yet", {}, home },
        { "stored by another system", "C:\\Responses\\room.wav", home },
        { "relative", "responses/room.wav", home },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ImpulseResponseChooser::startFolder (c.lastPath), c.expected) << c.what;

    folder.getFile().deleteRecursively();
}

TEST (ImpulseResponseChooser, NamesTheResponseByItsFileNameWhateverTheSeparators)
{
    // An empty path gives an empty text, without the "Custom IR: " prefix.
    EXPECT_EQ (ImpulseResponseChooser::describe ({}), juce::String());
    EXPECT_EQ (ImpulseResponseChooser::describe ("/home/a/irs/room.wav"), "Custom IR: room.wav");
    // Backslashes must split the path on every platform, so "C:\irs\hall.WAV" yields "hall.WAV",
    // with the extension's case kept.
    EXPECT_EQ (ImpulseResponseChooser::describe ("C:\\irs\\hall.WAV"), "Custom IR: hall.WAV");
    EXPECT_EQ (ImpulseResponseChooser::describe ("plate.wav"), "Custom IR: plate.wav");
}
} // namespace
