#pragma once

#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Runs the built brontal-render and reads what it writes.
namespace render_testing
{
    struct RunResult { int exitCode; juce::String output; };

    // Exit code and everything printed; a crash reads as 128 + the signal.
    RunResult runRender (const juce::StringArray& args);

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);
    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file);
    // The whole file, or an empty buffer when it cannot be read.
    juce::AudioBuffer<float> readAll (const juce::File& file);

    // A scratch folder with a 0.5 s, 220 Hz mono take at 48 kHz in it ("in.wav").
    class RenderTool : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override { dir.deleteRecursively(); }

        juce::File dir, input;
    };
}
