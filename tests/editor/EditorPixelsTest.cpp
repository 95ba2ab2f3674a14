// The editor draws exactly the pixels it drew when the snapshots were taken: the face, the
// pedalboard and the EQ overlay at the default, the minimum and one large size. A drawing
// change shows here first; one that is meant is recorded by running the suite with
// BRONTAL_UPDATE_SNAPSHOTS=1, which rewrites editor_snapshots.txt for review.
#include "EditorTestAccess.h"
#include "ProcessorFixture.h"

#include <map>

namespace
{
using namespace editor_test;

const juce::File hashesFile { BRONTAL_EDITOR_SNAPSHOTS };

// FNV-1a over every pixel as the software renderer left it, row by row.
juce::String hashOf (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint64 hash = 14695981039346656037ull;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width * pixels.pixelStride; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

std::map<juce::String, juce::String> storedHashes()
{
    std::map<juce::String, juce::String> hashes;
    juce::StringArray lines;
    lines.addLines (hashesFile.loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWithChar ('#'))
            hashes[line.upToFirstOccurrenceOf (" ", false, false)] = line.fromLastOccurrenceOf (" ", false, false);
    return hashes;
}
} // namespace

TEST (EditorPixels, FaceAndOverlaysDrawTheStoredPixels)
{
    const bool update = juce::SystemStats::getEnvironmentVariable ("BRONTAL_UPDATE_SNAPSHOTS", {}) == "1";
    const auto stored = storedHashes();
    juce::String written = "# editor snapshot hashes (tests/editor/EditorPixelsTest.cpp)\n";
    const auto failures = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brontal-editor-pixels");

    for (const auto& [width, height] : { std::pair { 1280, 480 }, std::pair { 960, 360 }, std::pair { 1920, 720 } })
    {
        for (const char* view : { "main", "pedals", "eq" })
        {
            VirtualAmplifierProcessor processor;
            VirtualAmplifierEditor editor (processor);
            editor.setSize (width, height);
            pumpMessages();
            if (juce::String (view) != "main")
            {
                auto* button = findButton (editor, juce::String (view) == "pedals" ? "PEDALS" : "EQ");
                ASSERT_NE (button, nullptr) << view;
                click (*button);
            }

            const auto name = juce::String (view) + "-" + juce::String (width) + "x" + juce::String (height);
            const auto image = render (editor);
            const auto hash = hashOf (image);
            written << name << " " << hash << "\n";
            if (update)
                continue;

            const auto expected = stored.find (name);
            ASSERT_NE (expected, stored.end()) << "no stored snapshot " << name;
            if (hash != expected->second)
            {
                failures.createDirectory();
                const auto file = failures.getChildFile (name + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
                ADD_FAILURE() << name << " draws other pixels than stored; it is in " << file.getFullPathName();
            }
        }
    }

    if (update)
        ASSERT_TRUE (hashesFile.replaceWithText (written));
}
