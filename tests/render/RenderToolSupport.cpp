#include "RenderToolSupport.h"

namespace render_testing
{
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

juce::AudioBuffer<float> readAll (const juce::File& file)
{
    const auto reader = readWav (file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

void RenderTool::SetUp()
{
    dir = juce::File::createTempFile ("brontal-render-test");
    ASSERT_TRUE (dir.createDirectory());
    input = dir.getChildFile ("in.wav");
    writeWav (input, testing_support::sine (1, 24000, 48000.0, 220.0, 0.3f), 48000.0, 24);
}
} // namespace render_testing
