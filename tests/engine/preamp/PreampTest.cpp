// The preamp: its fixed filters and shaper curves, the oversampler's delay, and its sound against
// the framework's oversampler around the framework's chain.
#include "ReferencePreamp.h"

#include "dsp/Waveshapers.h"

using namespace stage_testing;

// The expected values are typed out, so changing a constant in the preamp fails here until the
// table is changed too.
TEST (Preamp, FixedFilterSettings)
{
    struct Row { const char* what; float production, expected; };
    const Row rows[] {
        { "high-pass cutoff (Hz)",  Preamp::highPassHz,        720.0f },
        { "high-pass resonance",    Preamp::highPassResonance, 0.707f },
        { "low-pass A cutoff (Hz)", Preamp::lowPassAHz,        6500.0f },
        { "low-pass B cutoff (Hz)", Preamp::lowPassBHz,        12000.0f },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.production, r.expected) << r.what;
}

// Each shaper is called directly as a plain function, on both sides of zero because none of the
// three tables of values is symmetric by assumption: the soft curve's squared term adds 0.1 at
// both 1 and -1, giving tanh (1.1) but tanh (-0.9).
TEST (Preamp, ShapersFollowTheirCurves)
{
    // soft: tanh (x + 0.1 x^2); exponential: 1 - e^-2x above 0, e^2x - 1 below; hard: tanh (2.5 x)
    // above 0, 1.1 tanh (2 x) below, so the negative half saturates 10 % further out.
    struct Row { const char* what; float (*shaper) (float); float x, expected; };
    const Row rows[] {
        { "soft",        &Waveshapers::soft,        1.0f,   0.8004990f },  // tanh (1.1)
        { "soft",        &Waveshapers::soft,       -1.0f,  -0.7162979f },  // tanh (-0.9)
        { "exponential", &Waveshapers::exponential, 1.0f,   0.8646647f },  // 1 - e^-2
        { "exponential", &Waveshapers::exponential, -0.5f, -0.6321206f },  // e^-1 - 1
        { "hard",        &Waveshapers::hard,        0.2f,   0.4621172f },  // tanh (0.5)
        { "hard",        &Waveshapers::hard,       -0.2f,  -0.4179439f },  // 1.1 tanh (-0.4)
        { "hard",        &Waveshapers::hard,       10.0f,   1.0f },
        { "hard",        &Waveshapers::hard,      -10.0f,  -1.1f },
    };
    // The typed values are rounded to seven decimals and the shapers return floats, so a small
    // tolerance stands in for equality. At 10 and -10 the tanh terms are within it of 1 and -1,
    // which leaves the bare limits 1 and -1.1.
    for (const auto& r : rows)
        EXPECT_NEAR (r.shaper (r.x), r.expected, 1.0e-6) << r.what << " (" << r.x << ")";
}

TEST (Preamp, PlaysTheGainItIsGivenAndReportsTheOversamplersDelay)
{
    Preamp preamp;
    EXPECT_FALSE (preamp.isPrepared());
    EXPECT_EQ (preamp.getLatencyInSamples(), 0.0f);

    // The same object is prepared twice, so the second pass also checks that preparing again at
    // another rate keeps the delay right.
    for (double rate : { 44100.0, 96000.0 })
    {
        preamp.prepare (specOf (rate, 128, 2));
        EXPECT_TRUE (preamp.isPrepared());
        // Two half-band stages: 59.5 samples at the base rate, whatever the rate.
        EXPECT_EQ (preamp.getLatencyInSamples(), 59.5f);
    }

    // The gain is read back with no block processed in between, so a new setting must show at
    // once. For example -35 dB is a factor of 10^(-35/20), about 0.0178.
    for (float gainDb : { -35.0f, 0.0f, 55.5813f })
    {
        preamp.setParameters ({ gainDb });
        EXPECT_NEAR (gainToDb (preamp.getGainLinear()), gainDb, 1.0e-3);
    }
    // At -100 dB the gain must be exactly 0, not the 0.00001 the formula gives. Zero has no finite
    // level in decibels, so it is compared as a factor, outside the loop.
    preamp.setParameters ({ -100.0f });
    EXPECT_EQ (preamp.getGainLinear(), 0.0f);
}

TEST (StageEquivalence, PreampMatchesTheFrameworkOversamplerAroundTheFrameworkChain)
{
    for (float gainDb : { -35.0f, 55.5813f })
        for (int blockSize : { 32, 512 })
            for (auto kind : { Signal::plucks, Signal::noise })
                for (int channels : { 1, 2 })
                {
                    constexpr double rate = 48000.0;
                    juce::dsp::Oversampling<float> oversampler ((size_t) channels, 2,
                        juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
                    oversampler.initProcessing ((size_t) blockSize);
                    ReferencePreamp chain;
                    // The reference chain runs inside the oversampler, so it is prepared for 4 *
                    // 48000 = 192000 Hz and blocks of up to 4 * 512 = 2048 samples. Prepared at
                    // the base rate, its filters would put their cutoffs in the wrong place.
                    setUp (chain, specOf (rate * (double) oversampler.getOversamplingFactor(), 4 * blockSize, channels), gainDb);

                    Preamp ours;
                    // The preamp takes the host's rate and block length, unlike the reference
                    // chain above, because it does its own oversampling.
                    ours.prepare (specOf (rate, blockSize, channels));
                    ours.setParameters ({ gainDb });

                    const auto input = makeSignal (kind, channels, (int) (rate * 0.1), rate, 0.5f);
                    auto expected = input, actual = input;
                    inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                    {
                        // The block needs a name because the context is built from a reference to
                        // it. The chain then replaces the samples in the oversampler's buffer,
                        // where the down call finds them.
                        auto up = oversampler.processSamplesUp (b);
                        chain.process (juce::dsp::ProcessContextReplacing<float> (up));
                        oversampler.processSamplesDown (b);
                    });
                    processInBlocks (ours, actual, blockSize);

                    // Only the size of the error is limited here; the samples need not match bit
                    // for bit.
                    EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                        << "gain " << gainDb << ", block " << blockSize << ", signal " << (int) kind << ", channels " << channels;
                }
}
