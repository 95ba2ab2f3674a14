#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>

namespace
{
struct RunResult { int exitCode; juce::String output; };

RunResult runRender (const juce::StringArray& args)
{
    // Through a shell: the framework reads a child killed by a signal as exit code 0, the shell
    // turns that death into 128 + the signal.
    juce::StringArray command { "/bin/sh", "-c", "\"$0\" \"$@\"; exit $?", BRONTAL_RENDER_PATH };
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
{
    // A missing file (the render failed) must fail the test, not hand the reader a null stream.
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::createTempFile ("brontal-render-test");
        ASSERT_TRUE (dir.createDirectory());
        input = dir.getChildFile ("in.wav");
        writeWav (input, testing_support::sine (1, 24000, 48000.0, 220.0, 0.3f), 48000.0, 24);
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir, input;
};
} // namespace

TEST_F (RenderTool, BadInputGivesOneLineAndKeepsTheOldOutput)
{
    const auto output = dir.getChildFile ("out.wav");
    const auto text = dir.getChildFile ("notes.txt");
    text.replaceWithText ("not audio at all");
    const auto badState = dir.getChildFile ("bad.state");
    badState.replaceWithData ("\x01\x02garbage", 9);

    const auto in = input.getFullPathName(), out = output.getFullPathName();
    struct Case { juce::StringArray args; const char* expected; };
    const std::vector<Case> cases {
        { {}, "usage" },
        { { in }, "usage" },
        { { dir.getChildFile ("missing.wav").getFullPathName(), out }, "no such file" },
        { { text.getFullPathName(), out }, "not a readable audio file" },
        { { in, out, "--set", "nonsense=1" }, "valid IDs: input, output, drive" },
        { { in, out, "--set", "drive=loud" }, "not a number" },
        { { in, out, "--set", "drive=11" }, "must be 0 to 10" },
        { { in, out, "--set", "cabinet=2.5" }, "whole number" },
        { { in, out, "--set", "power=0.5" }, "0 or 1" },
        { { in, out, "--set" }, "ID=VALUE" },
        { { in, out, "--block", "0" }, "--block" },
        { { in, out, "--block", "12x" }, "--block" },
        { { in, out, "--state", badState.getFullPathName() }, "not a saved amplifier state" },
        { { in, out, "--ir", dir.getChildFile ("none.wav").getFullPathName() }, "no such file" },
        { { in, out, "--ir", text.getFullPathName() }, "refused: it is not an audio file" },
        { { in, in }, "must not be the input" },
        { { in, dir.getFullPathName() }, "directory" },
        { { in, out, "--frobnicate" }, "unknown option" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        output.replaceWithText ("precious");
        const auto result = runRender (c.args);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "more than one line";
        EXPECT_EQ (output.loadFileAsString(), "precious");
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false).size(), 4) << "a temporary file was left behind";
    }
}

TEST_F (RenderTool, RendersMonoToStereoFloatWithTheTail)
{
    const auto output = dir.getChildFile ("out.wav");
    for (const bool tail : { true, false })
    {
        juce::StringArray args { input.getFullPathName(), output.getFullPathName(), "--block", "128" };
        if (! tail)
            args.add ("--no-tail");
        const auto result = runRender (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        auto reader = readWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->lengthInSamples, 24000 + (tail ? 3 * 48000 : 0));

        juce::AudioBuffer<float> audio (2, 24000);
        reader->read (&audio, 0, 24000, 0, true, true);
        EXPECT_TRUE (testing_support::allFinite (audio));
        EXPECT_GT (audio.getRMSLevel (0, 12000, 12000), 1.0e-3f);
        EXPECT_FLOAT_EQ (audio.getRMSLevel (0, 12000, 12000), audio.getRMSLevel (1, 12000, 12000));
    }
}

TEST_F (RenderTool, StateFilesAndSettingsAreApplied)
{
    const auto state = dir.getChildFile ("lead.state");
    auto result = runRender ({ "--save-state", state.getFullPathName(), "--set", "drive=3", "--set", "pedDelayOn=1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    VirtualAmplifierProcessor p;
    juce::MemoryBlock block;
    ASSERT_TRUE (state.loadFileAsData (block));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (testing_support::getParam (p, ParamIDs::drive), 3.0f);
    EXPECT_FLOAT_EQ (testing_support::getParam (p, ParamIDs::pedDelayOn), 1.0f);

    // A render with the state sounds different from one with the defaults.
    const auto a = dir.getChildFile ("a.wav"), b = dir.getChildFile ("b.wav");
    ASSERT_EQ (runRender ({ input.getFullPathName(), a.getFullPathName(), "--no-tail" }).exitCode, 0);
    ASSERT_EQ (runRender ({ input.getFullPathName(), b.getFullPathName(), "--no-tail", "--state", state.getFullPathName() }).exitCode, 0);
    juce::AudioBuffer<float> x (2, 24000), y (2, 24000);
    readWav (a)->read (&x, 0, 24000, 0, true, true);
    readWav (b)->read (&y, 0, 24000, 0, true, true);
    EXPECT_GT (std::abs (x.getRMSLevel (0, 12000, 12000) - y.getRMSLevel (0, 12000, 12000)), 1.0e-4f);

    result = runRender ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    ASSERT_EQ (lines.size(), 44);
    EXPECT_EQ (lines[0], "input\tInput\tfloat\t-24\t24\t0");
    EXPECT_EQ (lines[11], "cabinet\tCabinet\tchoice\t0\t10\t0");
}

TEST_F (RenderTool, ImpulseResponseIsLoadedBeforeRendering)
{
    // A response that is a 40-sample delay after one sample: unmistakable in the output.
    juce::AudioBuffer<float> ir (2, 64);
    ir.clear();
    ir.setSample (0, 0, 1.0f); ir.setSample (1, 0, 1.0f);
    ir.setSample (0, 40, 1.0f); ir.setSample (1, 40, 1.0f);
    const auto irFile = dir.getChildFile ("cab.wav");
    writeWav (irFile, ir, 48000.0, 16);

    const auto withIr = dir.getChildFile ("ir.wav"), without = dir.getChildFile ("plain.wav");
    auto result = runRender ({ input.getFullPathName(), withIr.getFullPathName(), "--ir", irFile.getFullPathName(), "--no-tail" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_EQ (runRender ({ input.getFullPathName(), without.getFullPathName(), "--no-tail" }).exitCode, 0);

    juce::AudioBuffer<float> x (2, 24000), y (2, 24000);
    readWav (withIr)->read (&x, 0, 24000, 0, true, true);
    readWav (without)->read (&y, 0, 24000, 0, true, true);
    float difference = 0.0f;
    for (int i = 0; i < 24000; ++i)
        difference = juce::jmax (difference, std::abs (x.getSample (0, i) - y.getSample (0, i)));
    EXPECT_GT (difference, 1.0e-3f);
    EXPECT_TRUE (testing_support::allFinite (x));
}

TEST_F (RenderTool, ACutShortRecordingRendersWhatItHolds)
{
    // A recorder that died before fixing its header: the data chunk claims 2 GB.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const char tag[] = "data";
    const auto* found = std::search (data, data + bytes.getSize(), tag, tag + 4);
    ASSERT_NE (found, data + bytes.getSize());
    const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7ffffff0);
    std::memcpy (data + (found - data) + 4, &claimed, 4);
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto output = dir.getChildFile ("out.wav");
    const auto result = runRender ({ input.getFullPathName(), output.getFullPathName(), "--no-tail" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto reader = readWav (output);
    ASSERT_NE (reader, nullptr);
    // 24000 frames of 3 bytes, plus at most the header's bytes read as frames.
    EXPECT_GE (reader->lengthInSamples, 24000);
    EXPECT_LE (reader->lengthInSamples, 24000 + 100);
}
