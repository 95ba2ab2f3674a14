// The cabinet built alone: the ten voicings typed out here (not read back from the engine), the custom
// response through the convolver, and what "Custom IR" plays before any response is loaded.
#include "StageTestSupport.h"

#include "ImpulseResponseFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <complex>

using namespace stage_testing;

namespace
{
// Checks the cabinet stage against an independent model: a typed table of voicings and textbook
// filter formulas that predict the level at any frequency. The built-in choices are compared with
// the table by value and then by measured sine gain. The custom choice is compared sample by
// sample with the built-in row it falls back to, and after a load by reading the taps back with an
// impulse. A cabinet must be prepared before it processes, and a loaded response only comes into
// play while blocks are being processed.
constexpr double rate = 48000.0;

// HP, then frequency, gain (dB) and Q of the four peaks, then LP: one row per built-in cabinet.
struct VoicingRow
{
    float highPassHz;
    float f1, g1, q1, f2, g2, q2, f3, g3, q3, f4, g4, q4;
    float lowPassHz;
};

// The position of a row is the cabinet index passed to prepare, so the order matters as much as
// the values. Row 0, for example, has a high-pass at 55 Hz, a first peak of +10 dB at 90 Hz, and a
// low-pass at 5 kHz.
const VoicingRow expectedVoicings[] {
    { 55, 90, 10, 0.707f, 150, 6.5f, 0.707f, 350, 8, 0.707f, 2500, 4, 0.707f, 5000 },
    { 70, 100, 8, 0.707f, 800, 5, 0.8f, 2500, 6, 0.707f, 4000, 2, 0.707f, 6000 },
    { 80, 120, 12, 0.707f, 200, 5, 0.707f, 700, -4, 0.9f, 3000, 5, 0.707f, 7000 },
    { 60, 110, 6, 0.707f, 1200, 4, 0.8f, 3000, 7, 0.707f, 5000, 5, 0.707f, 8000 },
    { 65, 95, 9, 0.707f, 500, 4, 0.75f, 1800, 3, 0.707f, 3500, 3, 0.707f, 5500 },
    { 90, 150, 8, 0.707f, 800, -3, 0.85f, 2800, 6, 0.707f, 4500, 4, 0.707f, 6000 },
    { 85, 120, 10, 0.707f, 750, -5, 0.9f, 2800, 4, 0.707f, 3200, 5, 0.707f, 7000 },
    { 50, 100, 9, 0.707f, 400, 6, 0.75f, 2000, 3, 0.707f, 2800, 2, 0.707f, 5500 },
    { 75, 130, 11, 0.707f, 300, 5, 0.707f, 900, 3, 0.75f, 3500, 4, 0.707f, 6500 },
    { 40, 80, 14, 0.707f, 200, 8, 0.707f, 600, 2, 0.8f, 1200, 3, 0.707f, 4500 },
};

std::array<CabinetVoicing::Peak, 4> peaksOf (const VoicingRow& v)
{
    // The outer two brace pairs belong to std::array and the array inside it, the inner ones to
    // the peaks. Each peak is filled in the order frequency, gain, Q.
    return { { { v.f1, v.g1, v.q1 }, { v.f2, v.g2, v.q2 }, { v.f3, v.g3, v.q3 }, { v.f4, v.g4, v.q4 } } };
}

using Complex = std::complex<double>;

// Audio EQ Cookbook peak, on the unit circle.
Complex peakResponse (double f0, double q, double gainDb, double f)
{
    // A is the square root of the linear gain, because the peak's centre reaches A squared. For
    // +10 dB, A is about 1.778 and A squared about 3.162, which is 10 dB again. At 0 dB A is 1,
    // numerator and denominator match, and the response is flat.
    const double A = std::sqrt (std::pow (10.0, gainDb / 20.0));
    const double w0 = juce::MathConstants<double>::twoPi * f0 / rate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const Complex z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
    const Complex z2 = z1 * z1;
    return (1.0 + alpha * A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha * A) * z2)
         / (1.0 + alpha / A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha / A) * z2);
}

// Second-order TPT state-variable filter with resonance 1/sqrt 2: the bilinear image of the
// analog prototype.
Complex svfResponse (double cutoff, bool highPass, double f)
{
    // The tangents apply the bilinear frequency warping, scaled so that s equals j at the cutoff.
    // There the denominator becomes j times the square root of 2, so either filter type sits 3 dB
    // down.
    const Complex s (0.0, std::tan (juce::MathConstants<double>::pi * f / rate)
                              / std::tan (juce::MathConstants<double>::pi * cutoff / rate));
    return (highPass ? s * s : Complex (1.0)) / (s * s + std::sqrt (2.0) * s + 1.0);
}

double expectedResponseDb (const VoicingRow& v, double f)
{
    // The stages run in series, so their complex responses multiply. The low-pass counts twice and
    // is thus 6 dB down at its cutoff, while the high-pass counts once and is 3 dB down.
    Complex h = svfResponse (v.highPassHz, true, f) * std::pow (svfResponse (v.lowPassHz, false, f), 2);
    for (const auto& peak : peaksOf (v))
        h *= peakResponse (peak.frequency, peak.q, peak.gainDb, f);
    return 20.0 * std::log10 (std::abs (h));
}

// Takes the buffer by value, so one input can be played through several cabinets. The cabinet
// comes by reference and keeps its state between calls.
juce::AudioBuffer<float> through (Cabinet& cabinet, juce::AudioBuffer<float> buffer)
{
    processInBlocks (cabinet, buffer, 256);
    return buffer;
}
} // namespace

TEST (Cabinet, VoicingTableRowByRow)
{
    ASSERT_EQ (CabinetVoicings::numBuiltIn, (int) std::size (expectedVoicings));
    // The built-in rows take indices 0 to 9, so the custom choice is the first index after the
    // table and must never be used to look up a row.
    EXPECT_EQ (Cabinet::customResponseChoice, 10);

    for (size_t row = 0; row < std::size (expectedVoicings); ++row)
    {
        SCOPED_TRACE (testing::Message() << "row " << row);
        const auto& ours = CabinetVoicings::table[row];
        const auto& typed = expectedVoicings[row];
        EXPECT_EQ (ours.highPassHz, typed.highPassHz);
        EXPECT_EQ (ours.lowPassHz, typed.lowPassHz);
        const auto peaks = peaksOf (typed);
        for (size_t k = 0; k < peaks.size(); ++k)
        {
            EXPECT_EQ (ours.peaks[k].frequency, peaks[k].frequency) << "peak " << k + 1;
            EXPECT_EQ (ours.peaks[k].gainDb, peaks[k].gainDb) << "peak " << k + 1;
            EXPECT_EQ (ours.peaks[k].q, peaks[k].q) << "peak " << k + 1;
        }
    }
}

TEST (Cabinet, EveryBuiltInChoiceSoundsLikeItsRow)
{
    const double frequencies[] { 50.0, 100.0, 300.0, 1000.0, 3000.0, 8000.0 };

    for (int row = 0; row < (int) std::size (expectedVoicings); ++row)
    {
        Cabinet cabinet;
        cabinet.prepare (specOf (rate, 256, 2), { row });

        for (double f : frequencies)
        {
            // Clears what the previous tone left in the filters, so each frequency is measured
            // from the same starting state.
            cabinet.reset();
            // The tone lasts half a second and only its last 0.1 s is measured, once the filters
            // have settled. Even 50 Hz fits five whole cycles into that window, which keeps the
            // RMS value exact enough for the 0.15 dB tolerance.
            const double measured = gainDbAt (rate, f, [&] (juce::AudioBuffer<float>& b) { processInBlocks (cabinet, b, 256); });
            EXPECT_NEAR (measured, expectedResponseDb (expectedVoicings[row], f), 0.15) << "row " << row << " at " << f << " Hz";
        }
    }
}

TEST (Cabinet, CustomChoiceBeforeAnyLoadKeepsTheVoicingItHad)
{
    const auto input = testing_support::sine (2, 2048, rate, 500.0, 0.2f);

    // Chosen after another cabinet: that cabinet's voicing goes on playing.
    Cabinet custom, row3;
    // Both start from the same preparation and differ only in the later switch to custom, so the
    // outputs can be compared for exact equality.
    for (auto* c : { &custom, &row3 })
        c->prepare (specOf (rate, 256, 2), { 3 });
    custom.setParameters ({ Cabinet::customResponseChoice });
    EXPECT_TRUE (identical (through (custom, input), through (row3, input)));

    // Chosen already when prepared: the last built-in row plays.
    Cabinet preparedAtCustom, row9;
    preparedAtCustom.prepare (specOf (rate, 256, 2), { Cabinet::customResponseChoice });
    row9.prepare (specOf (rate, 256, 2), { 9 });
    // The reported index stays the one that was asked for, 10, even though the sound comes from
    // row 9.
    EXPECT_EQ (preparedAtCustom.getLastCabinetIndex(), Cabinet::customResponseChoice);
    EXPECT_TRUE (identical (through (preparedAtCustom, input), through (row9, input)));
    EXPECT_FALSE (preparedAtCustom.isCustomIrLoaded());
}

TEST (Cabinet, LoadedResponsePlaysThroughTheConvolverAndStaysForLater)
{
    const juce::TemporaryFile temp (".wav");
    // The first and last taps are non-zero, so trimming silence at the ends cannot shorten the
    // response, and the wait below can look for a length of exactly 7. The differing values at 0,
    // 4 and 6 reveal a shift or a reversal.
    const std::vector<float> taps { 1.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.25f };
    {
        juce::AudioBuffer<float> ir (2, (int) taps.size());
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < taps.size(); ++i)
                ir.setSample (ch, (int) i, taps[i]);
        // The file is written at the rate the cabinet is prepared for, so no resampling alters the
        // taps. The writer must be destroyed at the end of this scope to complete the file before
        // it is read.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (temp.getFile().createOutputStream().release(), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    }

    Cabinet cabinet;
    cabinet.prepare (specOf (rate, 256, 2), { 2 });
    auto response = ImpulseResponseFile::read (temp.getFile());
    ASSERT_TRUE (response.has_value());
    // Load, mark, then choose: with nothing loaded, the custom choice goes on playing the earlier
    // voicing. The samples are moved out, so `response->samples` should not be used afterwards.
    cabinet.loadImpulseResponse (std::move (response->samples), response->sampleRate);
    cabinet.markCustomIrLoaded();
    cabinet.setParameters ({ Cabinet::customResponseChoice });
    EXPECT_TRUE (cabinet.isCustomIrLoaded());

    // The convolver takes the response on its own thread, then crossfades over 50 ms.
    juce::AudioBuffer<float> silence (2, 256);
    const auto started = juce::Time::getMillisecondCounter();
    // Processing has to continue while waiting, since the new response is taken up during process
    // calls, and the sleep gives the loading thread time to work. The wait gives up after 20
    // seconds, and the assertion after the loop then reports the failure.
    while (cabinet.getPlayingResponseLength() != (int) taps.size() && juce::Time::getMillisecondCounter() - started < 20000)
    {
        silence.clear();
        cabinet.process (juce::dsp::AudioBlock<float> (silence));
        juce::Thread::sleep (1);
    }
    ASSERT_EQ (cabinet.getPlayingResponseLength(), (int) taps.size());
    EXPECT_FALSE (cabinet.isResponseWaiting());
    // Twenty blocks of 256 are 5120 samples, about 107 ms, so the 50 ms crossfade is over before
    // the taps are measured.
    for (int i = 0; i < 20; ++i)
    {
        silence.clear();
        cabinet.process (juce::dsp::AudioBlock<float> (silence));
    }

    // Sends a unit impulse through both channels in a single block. The 7 taps fit well inside 256
    // samples, so the rest of the block is zero input and the next call does not overlap this one.
    auto impulseResponse = [&cabinet]
    {
        juce::AudioBuffer<float> impulse (2, 256);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        cabinet.process (juce::dsp::AudioBlock<float> (impulse));
        return impulse;
    };

    const auto played = impulseResponse();
    const float first = played.getSample (0, 0);
    // The taps are compared relative to the first one, so an overall gain on the response does not
    // matter. That division needs a first sample clearly away from zero.
    ASSERT_GT (std::abs (first), 1.0e-3f);
    for (size_t i = 0; i < taps.size(); ++i)
        EXPECT_NEAR (played.getSample (0, (int) i) / first, taps[i], 1.0e-3f) << "tap " << i;
    EXPECT_NEAR (played.getSample (1, 4) / played.getSample (1, 0), -0.5f, 1.0e-3f);

    // Another cabinet and back: the loaded response plays again at once, without a reload.
    cabinet.setParameters ({ 5 });
    // Runs one block through cabinet 5, so the switch away is really processed before the choice
    // returns to custom.
    impulseResponse();
    cabinet.setParameters ({ Cabinet::customResponseChoice });
    const auto again = impulseResponse();
    // No waiting loop comes before this: the first block after switching back must already show
    // the ratios of taps 4 and 6.
    EXPECT_NEAR (again.getSample (0, 4) / again.getSample (0, 0), -0.5f, 1.0e-3f);
    EXPECT_NEAR (again.getSample (0, 6) / again.getSample (0, 0), 0.25f, 1.0e-3f);
}
