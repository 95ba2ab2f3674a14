/*
 * Checks the cabinet and the equaliser through a whole VirtualAmplifierProcessor, against filter
 * formulas written out here and against second processors fed the same signal. The analytic
 * helpers multiply filter responses at one frequency, while measuredDb plays a sine through a
 * stage and compares the level before and after. Processing overwrites its buffer, so comparisons
 * need an untouched copy or an equal second buffer. Loading an impulse response is asynchronous:
 * its test has to keep processing blocks until the processor reports the new length.
 */
#include "ProcessorFixture.h"

#include <complex>

using namespace testing_support;

namespace
{
using Complex = std::complex<double>;

// Audio EQ Cookbook peak as a biquad, evaluated on the unit circle.
Complex peakResponse (double sampleRate, double f0, double q, double gainDb, double f)
{
    // A squared is the linear gain at the centre, where the response reduces to (alpha * A) /
    // (alpha / A). For 12 dB, 10^0.6 is 3.98 and A is 1.995.
    const double A = std::sqrt (std::pow (10.0, gainDb / 20.0));
    const double w0 = juce::MathConstants<double>::twoPi * f0 / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const Complex z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / sampleRate);
    const Complex z2 = z1 * z1;
    // At 0 Hz z1 is 1 and both lines come to 2 - 2 cos (w0), so the peak leaves the level there at
    // 0 dB whatever its gain.
    return (1.0 + alpha * A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha * A) * z2)
         / (1.0 + alpha / A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha / A) * z2);
}

// Second-order TPT state-variable filter: the bilinear image of the analog prototype.
Complex svfResponse (double sampleRate, double cutoff, bool highPass, double f)
{
    const double q = 1.0 / std::sqrt (2.0);
    // The ratio of tangents applies the bilinear frequency warp to both tone and cutoff. At f
    // equal to the cutoff, s is exactly j, the denominator is j times sqrt 2, and either output is
    // down 3.01 dB.
    const Complex s (0.0, std::tan (juce::MathConstants<double>::pi * f / sampleRate)
                              / std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
    const Complex denominator = s * s + s / q + 1.0;
    return (highPass ? s * s : Complex (1.0)) / denominator;
}

double analyticCabinetDb (const CabinetVoicing& v, double sampleRate, double f)
{
    Complex h = svfResponse (sampleRate, v.highPassHz, true, f);
    for (const auto& peak : v.peaks)
        h *= peakResponse (sampleRate, peak.frequency, peak.q, peak.gainDb, f);
    // Two equal low-pass stages in series put the level at lowPassHz down 6.02 dB, not 3.01. They
    // complete the seven filters, after one high-pass and four peaks.
    h *= svfResponse (sampleRate, v.lowPassHz, false, f) * svfResponse (sampleRate, v.lowPassHz, false, f);
    return 20.0 * std::log10 (std::abs (h));
}

double measuredDb (VirtualAmplifierProcessor& p, double sampleRate, double f,
                   const std::function<void (juce::AudioBuffer<float>&)>& stage)
{
    // Half a second of tone, of which the last tenth is measured: at 48000 Hz, 24000 samples read
    // from 19200 on. The 0.4 s before the window keeps the filters' settling out of the level.
    const int length = (int) sampleRate / 2, window = (int) sampleRate / 10;
    auto buffer = sine (2, length, sampleRate, f, 1.0e-3f);
    // Has to be read before the stage runs, since the stage writes its output over the same
    // buffer.
    const double in = buffer.getRMSLevel (0, length - window, window);
    stage (buffer);
    juce::ignoreUnused (p);
    return 20.0 * std::log10 (buffer.getRMSLevel (0, length - window, window) / in);
}

juce::File writeImpulseResponse (const juce::File& file, const std::vector<float>& taps, double sampleRate)
{
    juce::AudioBuffer<float> ir (2, (int) taps.size());
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < taps.size(); ++i)
            ir.setSample (ch, (int) i, taps[i]);

    // JUCE's output stream appends to an existing file, so an old one has to go first or the new
    // WAV data would follow it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. Its destruction on return completes the WAV
    // header, so the caller can read the file straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          sampleRate, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    return file;
}
} // namespace

TEST (Cabinet, EveryBuiltInRowMatchesItsSevenFilters)
{
    constexpr double sampleRate = 48000.0;
    const double frequencies[] { 50.0, 100.0, 300.0, 1000.0, 3000.0, 8000.0 };

    for (int row = 0; row < CabinetVoicings::numBuiltIn; ++row)
    {
        VirtualAmplifierProcessor p;
        // Chosen before prepare and with no updateParameters after it, so prepare itself has to
        // take up the row.
        setParam (p, ParamIDs::cabinet, (float) row);
        prepare (p, sampleRate, 512);

        for (double f : frequencies)
        {
            // Fresh filter states for each tone: re-selecting nothing, just re-preparing.
            prepare (p, sampleRate, 512);
            const double measured = measuredDb (p, sampleRate, f, [&p] (juce::AudioBuffer<float>& b)
            {
                // Blocks stay within the prepared 512 samples. A 24000-sample tone makes 46 full
                // blocks and a last one of 448, which the jmin below cuts to size.
                for (int start = 0; start < b.getNumSamples(); start += 512)
                {
                    juce::dsp::AudioBlock<float> block (b);
                    p.processCabinet (block.getSubBlock ((size_t) start, (size_t) juce::jmin (512, b.getNumSamples() - start)));
                }
            });
            const double expected = analyticCabinetDb (CabinetVoicings::table[(size_t) row], sampleRate, f);
            EXPECT_NEAR (measured, expected, 0.15) << "row " << row << " at " << f << " Hz";
        }
    }
}

TEST (Cabinet, CustomIrSelectedBeforeAnyLoadKeepsThePreviousVoicing)
{
    VirtualAmplifierProcessor voiced, reference;
    prepare (voiced, 48000.0, 256);
    prepare (reference, 48000.0, 256);

    // Only this processor moves to index 10. The reference stays on the cabinet it was prepared
    // with, so equal samples show that the voicing did not change.
    voiced.setCabinetIndex (10);
    voiced.updateParameters();
    EXPECT_EQ (voiced.getLastCabinetIndex(), 10);
    EXPECT_EQ (voiced.getCabinetIndex(), 10);

    auto a = sine (2, 256, 48000.0, 500.0, 0.2f);
    auto b = a;
    voiced.processCabinet (juce::dsp::AudioBlock<float> (a));
    reference.processCabinet (juce::dsp::AudioBlock<float> (b));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));

    // Prepared with "Custom IR" already selected: the last built-in row's voicing plays.
    VirtualAmplifierProcessor preparedAtCustom, row9;
    // The index is set before prepare here, so there is no earlier voicing to keep, unlike the
    // case above.
    preparedAtCustom.setCabinetIndex (10);
    row9.setCabinetIndex (9);
    prepare (preparedAtCustom, 48000.0, 256);
    prepare (row9, 48000.0, 256);
    auto c = sine (2, 256, 48000.0, 500.0, 0.2f);
    auto d = c;
    preparedAtCustom.processCabinet (juce::dsp::AudioBlock<float> (c));
    row9.processCabinet (juce::dsp::AudioBlock<float> (d));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (c.getSample (1, i), d.getSample (1, i));
}

TEST (Cabinet, IndexIsClampedAndTruncated)
{
    VirtualAmplifierProcessor p;
    // Valid choices run from 0 to 10, the last being the custom response. Requests outside land on
    // the nearer end: -3 gives 0 and 25 gives 10.
    const std::pair<int, int> cases[] { { -3, 0 }, { 25, 10 }, { 4, 4 }, { 10, 10 } };
    for (auto [requested, expected] : cases)
    {
        p.setCabinetIndex (requested);
        EXPECT_EQ (p.getCabinetIndex(), expected) << requested;
    }

    // Moved away from 0 first, so that reading 0 afterwards can only come from the reset.
    p.setCabinetIndex (7);
    p.resetAllParameters();
    EXPECT_EQ (p.getCabinetIndex(), 0);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 10.0f);
}

TEST (Cabinet, LoadingIgnoresMissingFilesAndDirectories)
{
    VirtualAmplifierProcessor p;
    p.setCabinetIndex (3);
    // createTempFile only picks an unused name; the directory itself is made on the next line.
    const auto dir = juce::File::createTempFile ("brontal-dir");
    ASSERT_TRUE (dir.createDirectory());

    for (const auto& file : { juce::File ("/nonexistent/brontal/ir.wav"), dir })
    {
        // A load that fails must change neither the flag nor the selection, so the index stays at
        // 3 instead of jumping to 10.
        p.loadCustomImpulseResponse (file);
        EXPECT_FALSE (p.isCustomIrLoaded());
        EXPECT_EQ (p.getCabinetIndex(), 3);
    }
    dir.deleteRecursively();
}

TEST (Cabinet, LoadedImpulseResponsePlaysThroughTheConvolver)
{
    const juce::TemporaryFile temp (".wav");
    const std::vector<float> taps { 1.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.25f };
    writeImpulseResponse (temp.getFile(), taps, 48000.0);

    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 256);
    p.setCabinetIndex (2);
    p.updateParameters();
    // A successful load selects index 10 by itself; the test makes no setCabinetIndex call for it.
    p.loadCustomImpulseResponse (temp.getFile());
    EXPECT_TRUE (p.isCustomIrLoaded());
    EXPECT_EQ (p.getCabinetIndex(), 10);

    // The convolver swaps the response in from its own processing, then crossfades.
    juce::AudioBuffer<float> silence (2, 256);
    const auto started = juce::Time::getMillisecondCounter();
    // Waits for the seven taps to be in use, feeding silence because the swap happens inside
    // processing. The 20 s limit ends the loop if it never happens, and the assertion after it
    // then reports the failure.
    while (p.getCustomIrSize() != (int) taps.size() && juce::Time::getMillisecondCounter() - started < 20000)
    {
        silence.clear();
        p.processCabinet (juce::dsp::AudioBlock<float> (silence));
        juce::Thread::sleep (1);
    }
    ASSERT_EQ (p.getCustomIrSize(), (int) taps.size());
    // 20 blocks of 256 samples are 5120 samples, about 107 ms at 48000 Hz, enough for the
    // crossfade to finish before the impulse goes in.
    for (int i = 0; i < 20; ++i)
    {
        silence.clear();
        p.processCabinet (juce::dsp::AudioBlock<float> (silence));
    }

    juce::AudioBuffer<float> impulse (2, 256);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    p.processCabinet (juce::dsp::AudioBlock<float> (impulse));

    // The taps are compared as ratios to the first output sample, so an overall gain on the
    // response cancels out. The assertion guards the divisions against a silent output.
    const float first = impulse.getSample (0, 0);
    ASSERT_GT (std::abs (first), 1.0e-3f);
    EXPECT_NEAR (impulse.getSample (0, 4) / first, -0.5f, 1.0e-3f);
    EXPECT_NEAR (impulse.getSample (0, 6) / first, 0.25f, 1.0e-3f);
    EXPECT_NEAR (impulse.getSample (0, 2) / first, 0.0f, 1.0e-3f);

    // Another cabinet and back: the loaded response is used again at once.
    p.setCabinetIndex (5);
    p.updateParameters();
    p.setCabinetIndex (10);
    // The buffer still holds the previous output. That response ended at sample 6 of its block, so
    // no tail of it runs into this one.
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    p.processCabinet (juce::dsp::AudioBlock<float> (impulse));
    EXPECT_NEAR (impulse.getSample (0, 4) / impulse.getSample (0, 0), -0.5f, 1.0e-3f);
}

TEST (Eq, FlatIsBitExactAndTheDeadBandKeepsItOut)
{
    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 512);

    // A fixed seed gives the same noise on every run, so a mismatch can be reproduced.
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    struct Case { float bandGain; bool expectProcessed; };
    // The cases run in order on one processor. The last returns to 0 dB after the filters have
    // run, which shows that the bypass becomes bit-exact again.
    const Case cases[] { { 0.0f, false }, { 0.04f, false }, { 0.06f, true }, { -0.06f, true }, { 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bandGain);
        setParam (p, ParamIDs::eqBands[3], c.bandGain);
        p.updateEqFilters (48000.0);
        // Each change of gain here is at least 0.02 dB, as from 0.04 to 0.06, so the applied gain
        // has to follow every time, even where the filters stay out.
        EXPECT_NEAR (p.getEqAppliedGains()[3], c.bandGain, 1.0e-6); // recomputed past 0.01 dB

        auto buffer = input;
        p.processEq (buffer);
        bool identical = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                identical = identical && buffer.getSample (ch, i) == input.getSample (ch, i);
        EXPECT_EQ (identical, ! c.expectProcessed);
    }
}

TEST (Eq, TopBandMovesBelowNyquistAtLowRates)
{
    struct Case { double sampleRate; double expectedCentre; };
    // The expected centre is the lower of 16000 Hz and 0.45 times the sample rate: 21600 at 48000
    // leaves it alone, while 32000 gives 14400 and 22050 gives 9922.5.
    const Case cases[] { { 48000.0, 16000.0 }, { 32000.0, 14400.0 }, { 22050.0, 9922.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        VirtualAmplifierProcessor p;
        setParam (p, ParamIDs::eqBands[9], 12.0f);
        prepare (p, c.sampleRate, 512);
        auto eq = [&p] (juce::AudioBuffer<float>& b) { p.processEq (b); };
        // Both tones go through the same processor without a reset; the settling time in
        // measuredDb also covers what the first tone left in the filters.
        EXPECT_NEAR (measuredDb (p, c.sampleRate, c.expectedCentre, eq), 12.0, 0.2);
        // An octave below, the Q-2 band has fallen well off.
        EXPECT_LT (measuredDb (p, c.sampleRate, c.expectedCentre / 2.0, eq), 3.0);
    }
}

TEST (Eq, MonoBlocksUseTheLeftBankOnly)
{
    VirtualAmplifierProcessor p;
    setParam (p, ParamIDs::eqBands[5], 6.0f);
    prepare (p, 48000.0, 512);
    auto mono = sine (1, 512, 48000.0, 1000.0, 0.1f);
    auto stereo = sine (2, 512, 48000.0, 1000.0, 0.1f);
    // A second processor is needed because filter state carries over between blocks. Both start
    // fresh, so the left channels must agree to the last bit.
    VirtualAmplifierProcessor q;
    setParam (q, ParamIDs::eqBands[5], 6.0f);
    prepare (q, 48000.0, 512);
    p.processEq (mono);
    q.processEq (stereo);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i));
}
