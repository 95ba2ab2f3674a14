// brontal-render --out-dir: several inputs at once, each failing alone.
#include "RenderToolSupport.h"

using namespace render_testing;

namespace
{
// Runs the render tool with several inputs and one output folder, and checks its output, its exit
// status and what is left on disk. The first test renders the good files singly, then as a batch
// with one job and with three, and compares the audio bit for bit. The second passes command lines
// that must be refused as a whole, then a folder that has to be made and a failure that concerns
// one file. The exit status tells these apart: 255 for a refused batch, otherwise the number of
// failed files.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false)) // hidden ones too
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Two empty buffers count as different, so a pair of files that both gave no samples cannot
    // pass as a match.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

// Good files render exactly as they do one at a time, whatever the number of jobs; a file that
// is not audio and one that is missing fail with today's messages, and the exit status counts
// them. The bad file's old output and the folder are left as they were.
TEST_F (RenderTool, BatchRendersTheGoodFilesAndCountsTheBadOnes)
{
    const auto stereo = dir.getChildFile ("stereo.wav");
    writeWav (stereo, testing_support::sine (2, 30000, 44100.0, 330.0, 0.4f), 44100.0, 16);
    const auto notAudio = dir.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not audio at all");
    const auto missing = dir.getChildFile ("missing.wav");

    // The same options go to the single renders and to the batches, because the comparison means
    // nothing if they differ.
    const juce::StringArray settings { "--no-tail", "--set", "drive=7", "--set", "pedDelayOn=1" };
    juce::Array<juce::AudioBuffer<float>> singles;
    // The order matters: singles[0] is the render of `input` and singles[1] that of `stereo`.
    for (const auto& in : { input, stereo })
    {
        const auto out = dir.getChildFile ("single-" + in.getFileName());
        juce::StringArray args { in.getFullPathName(), out.getFullPathName() };
        args.addArray (settings);
        ASSERT_EQ (runRender (args).exitCode, 0);
        singles.add (readAll (out));
    }

    for (const char* jobs : { "1", "3" })
    {
        SCOPED_TRACE (juce::String ("--jobs ") + jobs);
        const auto outDir = dir.getChildFile (juce::String ("out") + jobs);
        ASSERT_TRUE (outDir.createDirectory());
        // Put where the output of the bad input would go, to show that a failed render does not
        // touch an older file.
        outDir.getChildFile ("notes.wav").replaceWithText ("precious");

        // A bad file stands between the good ones, so `stereo` renders correctly only if the batch
        // carries on after a failure.
        juce::StringArray args { "--out-dir", outDir.getFullPathName(), "--jobs", jobs, input.getFullPathName(),
                                 notAudio.getFullPathName(), stereo.getFullPathName(), missing.getFullPathName() };
        args.addArray (settings);
        const auto result = runRender (args);

        EXPECT_EQ (result.exitCode, 2) << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        // One line for each failed file and one for the total. The checks below look for the lines
        // anywhere, so their order does not matter.
        EXPECT_EQ (lines.size(), 3) << result.output;
        EXPECT_TRUE (lines.contains ("brontal-render: input '" + notAudio.getFullPathName() + "' is not a readable audio file: it is not an audio file that can be decoded (WAV, AIFF, FLAC or Ogg Vorbis)"))
            << result.output;
        EXPECT_TRUE (lines.contains ("brontal-render: cannot read input '" + missing.getFullPathName() + "': no such file"))
            << result.output;
        EXPECT_TRUE (lines.contains ("brontal-render: 2 of 4 files failed")) << result.output;

        EXPECT_TRUE (sameAudio (readAll (outDir.getChildFile ("in.wav")), singles[0]));
        EXPECT_TRUE (sameAudio (readAll (outDir.getChildFile ("stereo.wav")), singles[1]));
        EXPECT_EQ (outDir.getChildFile ("notes.wav").loadFileAsString(), "precious");
        // The listing includes hidden files, so a temporary file left behind would fail this, as
        // would an output for the missing input.
        EXPECT_EQ (fileNames (outDir), juce::StringArray ({ "in.wav", "notes.wav", "stereo.wav" }));
    }
}

// What makes the whole batch impossible is said once, before anything is written.
TEST_F (RenderTool, BatchCommandLineErrorsStopEverything)
{
    const auto outDir = dir.getChildFile ("out");
    ASSERT_TRUE (outDir.createDirectory());
    const auto other = dir.getChildFile ("other");
    ASSERT_TRUE (other.createDirectory());
    // Has another folder and extension but the same base name as `input`, so both would be written
    // to in.wav.
    const auto sameName = other.getChildFile ("in.flac");
    ASSERT_TRUE (input.copyFileTo (sameName));
    const auto badState = dir.getChildFile ("bad.state");
    badState.replaceWithText ("<nonsense/>");

    const auto in = input.getFullPathName(), out = outDir.getFullPathName();
    struct Case { juce::StringArray args; const char* expected; };
    // The case with the "nowhere" folder joins a folder that does not exist to a bad job count.
    // The arguments must be refused before the folder is made, which is checked after each case.
    const std::vector<Case> cases {
        { { "--out-dir", input.getFullPathName(), in }, "is not a folder" },
        { { "--out-dir", input.getChildFile ("under-a-file").getFullPathName(), in }, "cannot make the output folder" },
        { { "--out-dir", dir.getChildFile ("nowhere").getFullPathName(), in, "--jobs", "0" }, "--jobs must be" },
        { { "--out-dir", out }, "at least one input" },
        { { "--out-dir", out, in, sameName.getFullPathName() }, "would both be written" },
        { { "--out-dir", out, in, in }, "would both be written" },
        { { "--out-dir", out, in, "--jobs", "0" }, "--jobs must be" },
        { { "--out-dir", out, in, "--jobs", "many" }, "--jobs must be" },
        { { "--out-dir", out, in, "--state", badState.getFullPathName() }, "not a saved amplifier state" },
        { { "--out-dir", out, in, "--ir", badState.getFullPathName() }, "refused: it is not an audio file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = runRender (c.args);
        EXPECT_EQ (result.exitCode, 255);
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        // The trimmed output may hold no line break, so the error is said once and not again for
        // each input.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "more than one line";
        // The cases share this folder, so it has to stay empty from the first to the last.
        EXPECT_TRUE (fileNames (outDir).isEmpty()) << fileNames (outDir).joinIntoString (" ");
        EXPECT_FALSE (dir.getChildFile ("nowhere").exists()) << "a refused batch made its folder";
    }

    // A missing folder is made, with its parents, as users expect from "--out-dir amped/".
    const auto fresh = dir.getChildFile ("amped").getChildFile ("takes");
    const auto made = runRender ({ "--out-dir", fresh.getFullPathName() + "/", in, "--no-tail" });
    EXPECT_EQ (made.exitCode, 0) << made.output;
    EXPECT_EQ (fileNames (fresh), juce::StringArray ({ "in.wav" }));

    // A render that would overwrite its own input is that file's failure alone.
    const auto result = runRender ({ "--out-dir", dir.getFullPathName(), in, "--no-tail" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("output must not be the input file")) << result.output;
    EXPECT_EQ (readAll (input).getNumChannels(), 1) << "the input was overwritten";
}
