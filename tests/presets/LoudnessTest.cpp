#include "FactoryPresets.h"
#include "Loudness.h"
#include "RenderToolSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
juce::AudioBuffer<float> sineOnLeft (double sampleRate, double seconds, double frequency, float amplitude)
{
    juce::AudioBuffer<float> audio (2, (int) (sampleRate * seconds));
    audio.clear();
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return audio;
}
} // namespace

TEST (Loudness, MeterReadsAsTheStandardSays)
{
    // The standard's own coefficients at 48 kHz.
    const auto stages = Loudness::kWeighting (48000.0);
    const Loudness::Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const Loudness::Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (stages[0][i], shelf[i], 1.0e-8) << i;
        EXPECT_NEAR (stages[1][i], highPass[i], 1.0e-8) << i;
    }

    // A full-scale 997 Hz sine in one channel reads -3.01 LKFS, at any rate.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        EXPECT_NEAR (Loudness::integrated (sineOnLeft (rate, 5.0, 997.0, 1.0f), rate), -3.01, 0.05) << rate;

    // Silence and what lies under the gates do not count: a tail 60 dB down, as long as the
    // tone, leaves the figure as it was (ungated it would read 3 dB lower); only the blocks
    // that straddle the step count, a tenth of a dB.
    EXPECT_EQ (Loudness::integrated (sineOnLeft (48000.0, 5.0, 997.0, 0.0f), 48000.0), -std::numeric_limits<double>::infinity());
    auto withTail = sineOnLeft (48000.0, 10.0, 997.0, 0.5f);
    withTail.applyGain (0, 48000 * 5, 48000 * 5, 0.001f); // -60 dB
    EXPECT_NEAR (Loudness::integrated (withTail, 48000.0),
                 Loudness::integrated (sineOnLeft (48000.0, 5.0, 997.0, 0.5f), 48000.0), 0.2);
}

TEST (FactoryBank, EveryPresetIsAsLoudAsTheOthersAndNoneClips)
{
    // A real guitar take (Debian's sonic-pi-samples, CC0), rendered by brontal-render as a user would.
    const juce::File take ("/usr/share/sonic-pi/samples/guit_e_fifths.flac");
    if (! take.existsAsFile())
        GTEST_SKIP() << "needs the sonic-pi-samples package";

    const auto dir = juce::File::createTempFile ("brontal-loudness");
    ASSERT_TRUE (dir.createDirectory());

    // The same samples as a float WAV: the framework's FLAC reader shifts negative samples left,
    // which the sanitizer builds stop on.
    const auto wav = dir.getChildFile ("take.wav");
    juce::ChildProcess sox;
    if (! sox.start ("sox --version") || ! sox.waitForProcessToFinish (60000) || sox.getExitCode() != 0)
    {
        dir.deleteRecursively();
        GTEST_SKIP() << "needs sox";
    }
    ASSERT_TRUE (sox.start (juce::StringArray { "sox", take.getFullPathName(), "-e", "floating-point", "-b", "32", wav.getFullPathName() }));
    const auto soxSaid = sox.readAllProcessOutput();
    ASSERT_TRUE (sox.waitForProcessToFinish (60000));
    ASSERT_EQ (sox.getExitCode(), 0u) << soxSaid;

    struct Measured { juce::String name; double loudness; float peak; };
    std::vector<Measured> measured;
    for (const auto& preset : FactoryPresets::bank())
    {
        const auto output = dir.getChildFile ("out.wav");
        const auto result = render_testing::runRender ({ wav.getFullPathName(), output.getFullPathName(), "--preset", preset.name });
        ASSERT_EQ (result.exitCode, 0) << preset.name << ": " << result.output;
        const auto reader = render_testing::readWav (output);
        ASSERT_NE (reader, nullptr);
        const auto audio = render_testing::readAll (output);
        measured.push_back ({ preset.name, Loudness::integrated (audio, reader->sampleRate), audio.getMagnitude (0, audio.getNumSamples()) });
    }
    dir.deleteRecursively();

    // The figures to tune "output" by when a rig changes.
    for (const auto& m : measured)
        std::printf ("%-26s %7.2f LKFS  peak %6.2f dBFS\n", m.name.toRawUTF8(), m.loudness,
                     juce::Decibels::gainToDecibels (m.peak, -200.0f));

    const auto [quietest, loudest] = std::minmax_element (measured.begin(), measured.end(),
                                                          [] (const Measured& a, const Measured& b) { return a.loudness < b.loudness; });
    EXPECT_LE (loudest->loudness - quietest->loudness, 2.0) << loudest->name << " against " << quietest->name;
    for (const auto& m : measured)
        EXPECT_LT (m.peak, 1.0f) << m.name << " clips";
}
