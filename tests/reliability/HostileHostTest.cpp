// Whatever a host does within the plug-in API, the output stays finite and bounded.
#include "ReliabilitySupport.h"

using namespace testing_support;
using namespace reliability;

namespace
{
// +60 dBFS. With every gain at its maximum (EQ, tone stack, master, +24 dB output) a full-scale
// input comes out near +54 dBFS; a runaway loop grows past any bound, which the growth check
// in ExtremeParameterCombinations catches well before infinity.
constexpr float ceiling = 1000.0f;

// Full-scale guitar-like input with some noise: a low string and its overtones.
juce::AudioBuffer<float> loudInput (int channels, int numSamples, double sampleRate, int seed = 1)
{
    // The fixed seed makes the noise repeat exactly from run to run, so a failing case can be
    // played again.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        // The peaks 0.6, 0.3 and 0.1 add up to 1.0, so the sum stays within full scale.
        // nextFloat() gives 0 to just under 1, which is stretched to -1 to 1 before scaling.
        const float x = (float) (0.6 * std::sin (juce::MathConstants<double>::twoPi * 82.4 * t)
                                 + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 247.0 * t))
                        + 0.1f * (random.nextFloat() * 2.0f - 1.0f);
        // The same sample goes to every channel. With zero channels nothing is written, and the
        // caller gets a buffer that has a length but no audio.
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, x);
    }
    return buffer;
}

// Checks the audio and both output meters against the upper bound only. Silence passes here, so a
// test that expects sound adds its own level check.
void expectSane (const juce::AudioBuffer<float>& out, const VirtualAmplifierProcessor& p)
{
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), ceiling);
    EXPECT_TRUE (std::isfinite (p.outputLevelLeft.load()) && p.outputLevelLeft.load() < ceiling);
    EXPECT_TRUE (std::isfinite (p.outputLevelRight.load()) && p.outputLevelRight.load() < ceiling);
}

// Calls valueFor once per parameter, in table order, so a callback drawing from a seeded generator
// gives the same settings each run. The power switch is in the table too, so a caller that needs
// the amplifier on must set it again afterwards.
void setAll (VirtualAmplifierProcessor& p, const std::function<float (const ParameterSpec&)>& valueFor)
{
    for (const auto& spec : ParameterTable::specs())
        setParam (p, spec.id, valueFor (spec));
}
} // namespace

TEST (HostileHost, EverySampleRateAndBlockSize)
{
    for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // One-sample blocks get 0.1 s of audio instead of 0.25 s. At 192 kHz that is 19200 samples
        // rather than 48000, and still longer than the 50 ms before the delay is heard.
        for (const int blockSize : { 1, 17, 511, 4096 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (blockSize) + " samples");
            // A new processor for each combination, so no filter, delay or reverb state carries
            // over from the previous rate or size.
            VirtualAmplifierProcessor p;
            prepare (p, sampleRate, blockSize);
            enableEverything (p);

            // The delay is fully wet: nothing comes out for its first 50 ms.
            auto buffer = loudInput (2, (int) (sampleRate * (blockSize == 1 ? 0.1 : 0.25)), sampleRate);
            processInBlocks (p, buffer, blockSize);
            expectSane (buffer, p);
            EXPECT_GT (peak (buffer), 1.0e-3f);
        }
    }
}

TEST (HostileHost, BlocksThatVaryAndOverrun)
{
    // `prepared` is the block size announced to the processor. `nextLength` gives the length
    // actually sent, and may draw on the generator it is handed.
    struct Case
    {
        const char* name;
        int prepared;
        std::function<int (juce::Random&)> nextLength;
    };

    // nextInt (n) returns 0 to n - 1: the first case sends 0 to 512 samples, the fourth 1 to 700
    // and the last 95 to 105, which falls on both sides of the announced 100.
    const Case cases[] {
        { "random up to the announced size, empty blocks too", 512, [] (juce::Random& r) { return r.nextInt (513); } },
        { "four times the announced size", 256, [] (juce::Random&) { return 1024; } },
        { "far longer than announced", 64, [] (juce::Random&) { return 10000; } },
        { "announced 1, sent random", 1, [] (juce::Random& r) { return 1 + r.nextInt (700); } },
        { "odd lengths around the announced size", 100, [] (juce::Random& r) { return 95 + r.nextInt (11); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VirtualAmplifierProcessor p;
        prepare (p, 48000.0, c.prepared);
        enableEverything (p);
        juce::Random random (3);
        juce::MidiBuffer midi;

        auto input = loudInput (2, 48000, 48000.0);
        int position = 0;
        // An empty block leaves the position where it is, so the loop relies on later draws being
        // longer. The clamp shortens the last block: lengths of 10000 give four full blocks and
        // one of 8000.
        while (position < input.getNumSamples())
        {
            const int n = juce::jmin (c.nextLength (random), input.getNumSamples() - position);
            // The view refers to the memory of `input` from `position` on and copies nothing, so
            // processing replaces the input with the output in place.
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, position, n);
            p.processBlock (view, midi);
            position += n;
        }
        expectSane (input, p);
        // Only the second half second is measured, when the delay has long since begun to sound.
        EXPECT_GT (input.getRMSLevel (0, 24000, 24000), 1.0e-3f);
    }
}

TEST (HostileHost, OversizedBlockMatchesThePreparedSizePieces)
{
    // A long block is processed exactly as the same audio in prepared-size pieces would be.
    VirtualAmplifierProcessor whole, pieces;
    for (auto* p : { &whole, &pieces })
    {
        prepare (*p, 48000.0, 128);
        enableEverything (*p);
    }

    // 5197 samples are forty full pieces and a remainder of 77, so the short last slice is
    // compared as well.
    auto a = loudInput (2, 128 * 40 + 77, 48000.0);
    // This copy must be taken before the first processBlock call, which overwrites `a` with its
    // output.
    juce::AudioBuffer<float> b (a);
    juce::MidiBuffer midi;
    whole.processBlock (a, midi);
    processInBlocks (pieces, b, 128);

    // The comparison is exact, without tolerance. ASSERT stops at the first differing sample,
    // where EXPECT could report thousands.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (HostileHost, LifecycleOutOfOrder)
{
    juce::MidiBuffer midi;

    // `before` puts the processor into a lifecycle state, and the parameters are set only after
    // it. With `expectsSound` false the output only has to be finite and bounded.
    struct Case
    {
        const char* name;
        std::function<void (VirtualAmplifierProcessor&)> before;
        bool expectsSound;
    };

    // The "released" case is played without being prepared again and must still sound, so
    // releaseResources() may not leave the processor unable to process.
    const Case cases[] {
        { "never prepared", [] (VirtualAmplifierProcessor&) {}, false },
        { "prepared twice", [] (VirtualAmplifierProcessor& p) { prepare (p, 48000.0, 256); prepare (p, 48000.0, 256); }, true },
        { "prepared twice, larger then smaller",
          [] (VirtualAmplifierProcessor& p) { prepare (p, 44100.0, 4096); prepare (p, 96000.0, 32); }, true },
        { "released", [] (VirtualAmplifierProcessor& p) { prepare (p, 48000.0, 256); p.releaseResources(); }, true },
        { "released twice then prepared",
          [] (VirtualAmplifierProcessor& p) { prepare (p, 48000.0, 256); p.releaseResources(); p.releaseResources();
                                              prepare (p, 22050.0, 512); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VirtualAmplifierProcessor p;
        c.before (p);
        enableEverything (p);

        // Length and block size are the same whatever the case prepared. After the 96 kHz,
        // 32-sample preparation, for instance, the blocks of 256 are eight times the announced
        // size.
        auto buffer = loudInput (2, 24000, 48000.0);
        processInBlocks (p, buffer, 256);
        expectSane (buffer, p);
        if (c.expectsSound)
        {
            EXPECT_GT (buffer.getRMSLevel (0, 12000, 12000), 1.0e-3f);
        }
    }
}

TEST (HostileHost, BuffersWithOtherChannelCounts)
{
    juce::MidiBuffer midi;
    // Zero channels leaves nothing to measure, so this test checks bounds and not loudness. Three
    // and eight exceed the two channels used elsewhere in this suite.
    for (const int channels : { 0, 1, 2, 3, 8 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        VirtualAmplifierProcessor p;
        prepare (p, 48000.0, 256);
        enableEverything (p);

        auto buffer = loudInput (channels, 12000, 48000.0);
        processInBlocks (p, buffer, 256);
        expectSane (buffer, p);
    }
}

TEST (HostileHost, ExtremeParameterCombinations)
{
    struct Case
    {
        const char* name;
        std::function<float (const ParameterSpec&, juce::Random&)> value;
    };

    // The parameter ID is wrapped in a juce::String so that == compares the text and not two
    // pointers.
    const Case cases[] {
        { "all at minimum", [] (const ParameterSpec& s, juce::Random&) { return s.minimum; } },
        { "all at maximum", [] (const ParameterSpec& s, juce::Random&) { return s.maximum; } },
        { "all at maximum, clean", [] (const ParameterSpec& s, juce::Random&)
          { return juce::String (s.id) == ParamIDs::clean ? 1.0f : s.maximum; } },
        { "random extremes", [] (const ParameterSpec& s, juce::Random& r) { return r.nextBool() ? s.minimum : s.maximum; } },
    };

    for (const auto& c : cases)
    {
        // Only the case with this exact name draws random values, so it alone is repeated, with
        // twelve seeds. Renaming it in the table without changing it here would cut it to one run.
        for (int seed = 1; seed <= (juce::String (c.name) == "random extremes" ? 12 : 1); ++seed)
        {
            SCOPED_TRACE (juce::String (c.name) + " #" + juce::String (seed));
            juce::Random random (seed);
            VirtualAmplifierProcessor p;
            prepare (p, 48000.0, 256);
            setAll (p, [&] (const ParameterSpec& s) { return c.value (s, random); });
            // This must follow setAll, which at minimum, or by a random draw, has just switched
            // the power off.
            setParam (p, ParamIDs::power, 1.0f);

            // Two seconds: the level at the end must not have grown past the level after one.
            auto buffer = loudInput (2, 96000, 48000.0, seed);
            processInBlocks (p, buffer, 256);
            expectSane (buffer, p);

            float early = 0.0f, late = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                // `early` is the peak from 0.5 to 1 s and `late` the peak from 1.5 to 2 s, each
                // over both channels.
                early = juce::jmax (early, buffer.getMagnitude (ch, 24000, 24000));
                late = juce::jmax (late, buffer.getMagnitude (ch, 72000, 24000));
            }
            // The level may double, which leaves room for slow effects, and the small constant
            // keeps the check meaningful when `early` is almost zero. An early peak of 0.5 allows
            // a late one of up to 1.001.
            EXPECT_LE (late, 2.0f * early + 1.0e-3f);
        }
    }
}

TEST (HostileHost, NonFiniteParameterValuesFromAHost)
{
    // A host may hand normalised values that are not numbers; the rig must keep playing.
    for (const auto& spec : ParameterTable::specs())
    {
        if (juce::String (spec.id) == ParamIDs::power)
            continue;
        SCOPED_TRACE (spec.id);
        VirtualAmplifierProcessor p;
        prepare (p, 48000.0, 256);
        enableEverything (p);

        // One processor takes the three values in turn, so each infinity is also tried on whatever
        // state the earlier bad values left behind.
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            // setValue takes the normalised value just as a host delivers it, so the bad number
            // reaches the parameter directly.
            p.parameterState.getParameter (spec.id)->setValue (bad);
            auto buffer = loudInput (2, 4800, 48000.0);
            processInBlocks (p, buffer, 256);
            expectSane (buffer, p);
            // The buffer lasts 100 ms and the second half is measured, which is where the delayed
            // signal first appears after the 50 ms delay.
            EXPECT_GT (buffer.getRMSLevel (0, 2400, 2400), 1.0e-4f) << "bad value " << bad;
        }
    }
}
