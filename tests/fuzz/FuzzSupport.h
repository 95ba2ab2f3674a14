#pragma once

#include "VirtualAmplifierProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Shared by the fuzz targets: a message manager for the parameter state, a scratch folder,
// and the checks every target makes on a processor after the input was applied.
namespace fuzz
{
// Never shut down: libFuzzer exits from inside its driver, after some of the framework's own
// statics are gone, and a shutdown then would free them twice.
inline void initialiseJuce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// A per-process folder under /tmp, removed at exit. A run that ends in a finding aborts
// without exiting, so folders left by processes that are gone are removed on the way in.
inline const juce::File& scratch()
{
    static const juce::File dir = []
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        for (const auto& old : temp.findChildFiles (juce::File::findDirectories, false, "brontal-fuzz-*"))
        {
            const int pid = old.getFileName().fromLastOccurrenceOf ("-", false, false).getIntValue();
            if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH)
                old.deleteRecursively();
        }

        auto d = temp.getChildFile ("brontal-fuzz-" + juce::String ((int) ::getpid()));
        d.deleteRecursively();
        d.createDirectory();
        std::atexit ([] { juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("brontal-fuzz-" + juce::String ((int) ::getpid()))
                              .deleteRecursively(); });
        return d;
    }();
    return dir;
}

// An empty folder of that name under the scratch folder, emptied again on every call, so that
// no input sees what the one before it left behind.
inline juce::File freshFolder (const juce::String& name)
{
    const auto d = scratch().getChildFile (name);
    d.deleteRecursively();
    if (! d.createDirectory())
        fail ("cannot make the scratch folder");
    return d;
}

// A short decaying tone, mono 16-bit at 48 kHz: an input or a response the renderer can name.
inline void writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> tone (1, 480);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.3f * std::sin (0.05f * (float) i) * std::exp (-0.01f * (float) i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
}

inline void expectParametersInRange (VirtualAmplifierProcessor& p)
{
    for (const auto& spec : ParameterTable::specs())
    {
        const float v = p.parameterState.getRawParameterValue (spec.id)->load();
        if (! (v >= spec.minimum && v <= spec.maximum))
            fail (spec.id);
    }
}

// Plays `blocks` blocks of a 110 Hz tone; aborts on any non-finite output sample.
inline void playAndCheck (VirtualAmplifierProcessor& p, int blocks, int blockSize = 256)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = 0.3f * std::sin (0.0144f * (float) (b * blockSize + i));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail ("non-finite output");
    }
    if (! std::isfinite (p.outputLevelLeft.load()) || ! std::isfinite (p.outputLevelRight.load()))
        fail ("non-finite output level");
}
} // namespace fuzz
