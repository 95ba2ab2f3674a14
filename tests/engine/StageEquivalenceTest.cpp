// The restructured stages against straightforward versions of the same formulas built from the
// framework's own classes: the difference must stay 100 dB below the signal.
#include "StageTestSupport.h"

#include "dsp/SimdMath.h"
#include "dsp/StereoFilters.h"
#include "dsp/Waveshapers.h"
#include "preamp/HalfBandOversampler.h"
#include "preamp/PreampChain.h"
#include "reverb/StereoReverb.h"

#include <random>
#include <string>

using namespace stage_testing;

namespace
{
// The largest difference allowed relative to the signal: -100 dB is a factor of 0.00001 in
// amplitude. It leaves room for float rounding in a different order of operations, but not for a
// different formula.
constexpr double maxErrorDb = -100.0;

// One slice of a run through both: the framework's processor (a context) and ours (a block),
// on the first `channels` channels.
template <typename Reference, typename Ours>
void processSlice (Reference& reference, Ours& ours, juce::AudioBuffer<float>& expected, juce::AudioBuffer<float>& actual,
                   int start, int numSamples, int channels)
{
    // Both blocks are views of the buffers, so the results land in expected and actual themselves.
    // Channels from `channels` upwards are left out of the view and keep their input on both
    // sides.
    juce::dsp::AudioBlock<float> e (expected), a (actual);
    auto eb = e.getSubBlock ((size_t) start, (size_t) numSamples).getSubsetChannelBlock (0, (size_t) channels);
    reference.process (juce::dsp::ProcessContextReplacing<float> (eb));
    ours.process (a.getSubBlock ((size_t) start, (size_t) numSamples).getSubsetChannelBlock (0, (size_t) channels));
}

// Test material at a given rate: `kind` picks a realistic or an extreme signal.
enum class Signal { plucks, noise, sweep, square, burstAfterSilence };

// Repeatable: the generator is seeded anew on each call, so the same arguments give the same
// samples. It runs on from one channel to the next, so the noise in the two channels differs.
juce::AudioBuffer<float> makeSignal (Signal kind, int channels, int length, double sampleRate, float level)
{
    juce::AudioBuffer<float> b (channels, length);
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* x = b.getWritePointer (ch);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double v = 0.0;
            switch (kind)
            {
                case Signal::plucks:
                {
                    // A new note starts every quarter of a second, and its pitch steps through
                    // five multiples of 82.41 Hz. At t = 0.6 s the note number is 2, giving 247.23
                    // Hz on the left and 1.5 times that, about 370.8 Hz, on the right.
                    const double local = std::fmod (t, 0.25);
                    const double f0 = 82.41 * (1 + (int) (t / 0.25) % 5) * (ch == 0 ? 1.0 : 1.5);
                    for (int h = 1; h <= 8; ++h)
                        v += std::sin (juce::MathConstants<double>::twoPi * f0 * h * local) / h;
                    // The note falls to exp(-3), about 5 percent, by the end of its quarter
                    // second, so each new note brings a sharp attack.
                    v *= std::exp (-12.0 * local) * 0.5;
                    break;
                }
                case Signal::noise: v = uniform (rng); break;
                case Signal::sweep:
                    // The phase is summed up step by step because the frequency changes with i;
                    // computing it as frequency times time would sweep too fast. At 48 kHz the
                    // sweep runs from 20 Hz to nearly 21620 Hz, still below half the sample rate.
                    phase += juce::MathConstants<double>::twoPi * (20.0 + (sampleRate * 0.45) * i / length) / sampleRate;
                    v = std::sin (phase);
                    break;
                // The left channel runs at 110 Hz and the right at 165 Hz, so filters that mix up
                // their channels show a difference.
                case Signal::square: v = std::fmod (t * (110.0 + 55.0 * ch), 1.0) < 0.5 ? 1.0 : -1.0; break;
                // The silent first half keeps the states at rest before the noise sets in, so the
                // start from zero is compared as well as steady running.
                case Signal::burstAfterSilence: v = i < length / 2 ? 0.0 : uniform (rng) * 0.2; break;
            }
            x[i] = level * (float) v;
        }
    }
    return b;
}

const Signal allSignals[] { Signal::plucks, Signal::noise, Signal::sweep, Signal::square, Signal::burstAfterSilence };
} // namespace

TEST (StageEquivalence, FastTanhAndExpStayWithinOneMillionthRelative)
{
    double worstTanh = 0.0, worstExp = 0.0;

    // Log-spaced magnitudes from 1e-30 to 50 (about 23000 per decade), both signs.
    for (double m = 1.0e-30; m < 50.0; m *= 1.0001)
        for (double sign : { -1.0, 1.0 })
        {
            // Rounded to float before the exact value is taken from it, so the error measured is
            // that of the function and not of rounding its argument. The error is relative because
            // tanh is close to x for tiny x, where an absolute error would hide anything.
            const auto x = (float) (sign * m);
            const double exactTanh = std::tanh ((double) x);
            worstTanh = juce::jmax (worstTanh, std::abs (SimdMath::tanh (x) - exactTanh) / std::abs (exactTanh));

            // expNonPositive is tested with arguments of zero and below. At -87 the result is
            // about 1.6e-38, just above the smallest normal float; further down the format itself
            // loses precision and a relative error would mean little.
            if (sign < 0.0 && m <= 87.0)
            {
                const double exactExp = std::exp ((double) x);
                worstExp = juce::jmax (worstExp, std::abs (SimdMath::expNonPositive (x) - exactExp) / exactExp);
            }
        }

    EXPECT_LT (worstTanh, 1.0e-6);
    EXPECT_LT (worstExp, 1.0e-6);

    EXPECT_EQ (SimdMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (SimdMath::tanh (1.0e4f), 1.0f);
    EXPECT_EQ (SimdMath::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (SimdMath::tanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (SimdMath::expNonPositive (0.0f), 1.0f);

    // A NaN comes through as NaN, so that the processor's recovery still sees it.
    const auto nan = SimdMath::splat (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (SimdMath::expNonPositive (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperSoft (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperExp (nan)[0]));
    EXPECT_TRUE (std::isnan (PreampChain::shaperHard (nan)[0]));
    EXPECT_TRUE (std::isnan (Waveshapers::boost (nan)[0]));
    EXPECT_TRUE (std::isnan (Waveshapers::distortion (nan)[0]));

    // The shapers saturate exactly where the originals do.
    for (float x : { 50.0f, -50.0f, 1.0e6f, -1.0e6f })
    {
        EXPECT_EQ (PreampChain::shaperExp (SimdMath::splat (x))[0], Waveshapers::exponential (x)) << x;
        EXPECT_EQ (PreampChain::shaperHard (SimdMath::splat (x))[0], Waveshapers::hard (x)) << x;
        EXPECT_EQ (PreampChain::shaperSoft (SimdMath::splat (x))[0], Waveshapers::soft (x)) << x;
        EXPECT_EQ (Waveshapers::boost (SimdMath::splat (x))[0], Waveshapers::boost (x)) << x;
        EXPECT_EQ (Waveshapers::distortion (SimdMath::splat (x))[0], Waveshapers::distortion (x)) << x;
    }
}

TEST (StageEquivalence, OversamplerMatchesTheFrameworkOversampler)
{
    // Up, a shaper at 4x (so the downsampler sees new content), down: the same as the
    // framework's two-stage half-band equiripple FIR oversampler with maximum quality.
    auto shape = [] (juce::dsp::AudioBlock<float> b)
    {
        // The same std::tanh runs on both oversamplers' output, so a difference can come only from
        // the up and down filters.
        for (size_t ch = 0; ch < b.getNumChannels(); ++ch)
            for (size_t i = 0; i < b.getNumSamples(); ++i)
                b.setSample ((int) ch, (int) i, std::tanh (3.0f * b.getSample ((int) ch, (int) i)));
    };

    for (int channels : { 1, 2 })
        for (int blockSize : { 1, 7, 32, 64, 128, 512 })
            for (auto kind : allSignals)
            {
                const int length = 6000;
                const auto input = makeSignal (kind, channels, length, 48000.0, 0.9f);

                // Two stages of doubling give a factor of 4. The last argument turns integer
                // latency off, so the delay may be a fraction of a sample, and our class has to
                // report that same fraction.
                juce::dsp::Oversampling<float> reference ((size_t) channels, 2,
                    juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
                // The block size is the longest block the buffers are sized for, so both
                // oversamplers are built anew for each size in the loop.
                reference.initProcessing ((size_t) blockSize);
                HalfBandOversampler ours ((size_t) channels, (size_t) blockSize);

                // Fatal, as an output with another delay or factor could not be compared sample by
                // sample.
                ASSERT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
                ASSERT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());

                auto expected = input, actual = input;
                inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                {
                    // The upsampled block lies inside the oversampler. It is shaped in place
                    // there, and the downsampling then reads it and writes the result back to b.
                    shape (reference.processSamplesUp (b));
                    reference.processSamplesDown (b);
                });
                inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                {
                    shape (ours.processSamplesUp (b));
                    ours.processSamplesDown (b);
                });

                EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                    << "channels " << channels << ", block " << blockSize << ", signal " << (int) kind;
            }
}

TEST (StageEquivalence, OversamplerResetStartsFromSilenceAgain)
{
    HalfBandOversampler ours (2, 64);
    auto noise = makeSignal (Signal::noise, 2, 64, 48000.0, 1.0f);
    juce::dsp::AudioBlock<float> block (noise);
    // The noise fills the filter histories in both directions. Without a reset that works, they
    // would ring on into the silence below.
    ours.processSamplesUp (block);
    ours.processSamplesDown (block);
    ours.reset();

    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    juce::dsp::AudioBlock<float> silent (silence);
    const auto up = ours.processSamplesUp (silent);
    // Exactly zero is a fair demand: filters with empty histories only add up products with zero.
    for (size_t i = 0; i < up.getNumSamples(); ++i)
        ASSERT_EQ (up.getSample (0, (int) i), 0.0f);
    ours.processSamplesDown (silent);
    // This overload looks at both channels, so it also covers the way down for the right one.
    EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f);
}

namespace
{
// The preamp as the framework's chain of Gain, StateVariableTPTFilter and WaveShaper over
// the scalar shaper functions.
using Svf = juce::dsp::StateVariableTPTFilter<float>;
using Shaper = juce::dsp::WaveShaper<float, float (*) (float)>;
using ReferencePreamp = juce::dsp::ProcessorChain<juce::dsp::Gain<float>, Svf, Shaper, Svf, Shaper, Svf, Shaper>;

// Builds the reference side. The gain sits at index 0, the filters at 1, 3 and 5, and the shapers
// at 2, 4 and 6, so each filter feeds the shaper that follows it.
void setUp (ReferencePreamp& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.get<2>().functionToUse = &Waveshapers::soft;
    chain.get<4>().functionToUse = &Waveshapers::exponential;
    chain.get<6>().functionToUse = &Waveshapers::hard;
    chain.prepare (setup);
    // A ramp of zero must be in place before the gain is set, so that the full gain applies from
    // the first sample. With a ramp the start of the run would differ from a fixed gain.
    chain.get<0>().setRampDurationSeconds (0.0);
    chain.get<0>().setGainDecibels (gainDb);
    chain.get<1>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
    chain.get<1>().setCutoffFrequency (Preamp::highPassHz);
    chain.get<1>().setResonance (Preamp::highPassResonance);
    // The two low-passes keep the framework's default resonance of about 0.707; only the high-pass
    // is given one of its own.
    chain.get<3>().setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    chain.get<3>().setCutoffFrequency (Preamp::lowPassAHz);
    chain.get<5>().setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    chain.get<5>().setCutoffFrequency (Preamp::lowPassBHz);
}

// The same preparation for our chain, as an overload so that the tests set up both sides alike.
// The filter settings come from Preamp::configureFilters, while the reference reads Preamp's
// constants one by one.
void setUp (PreampChain& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.prepare (setup);
    chain.setGainDecibels (gainDb);
    Preamp::configureFilters (chain);
}
} // namespace

TEST (StageEquivalence, PreampChainMatchesTheFrameworkChain)
{
    // Gains: clean at drive 0, the default drive 10, and the highest the knobs reach.
    const float gainsDb[] { -35.0f, 55.5813f, 73.5813f };
    // Oversampled block lengths: 4x the host blocks used, and odd lengths for the tails.
    const int blockSizes[] { 4 * 32, 4 * 64, 4 * 128, 4 * 512, 3, 5 };

    for (double baseRate : { 44100.0, 48000.0, 96000.0 })
        for (float gainDb : gainsDb)
            for (int blockSize : blockSizes)
                for (auto kind : allSignals)
                    for (int channels : { 1, 2 })
                    {
                        // The chain runs inside the 4x oversampler, so a base rate of 48000
                        // becomes 192000 here and the filters are designed for that rate.
                        const double rate = 4.0 * baseRate;
                        const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, (juce::uint32) channels };
                        // The preamp sees the limiter's output, at most about 1.15 times its ceiling.
                        const auto input = makeSignal (kind, channels, (int) (rate * 0.05), rate, 0.5f);

                        // Both chains are new for each combination, so no filter state from one
                        // case reaches the next and a failure stands for its own settings.
                        ReferencePreamp reference;
                        setUp (reference, setup, gainDb);
                        PreampChain ours;
                        setUp (ours, setup, gainDb);

                        auto expected = input, actual = input;
                        inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            reference.process (juce::dsp::ProcessContextReplacing<float> (b));
                        });
                        inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b) { ours.process (b); });

                        EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                            << "rate " << rate << ", gain " << gainDb << ", block " << blockSize
                            << ", signal " << (int) kind << ", channels " << channels;
                    }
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
                    // The chain is prepared for what the oversampler hands it: four times the rate
                    // and four times the block length, so 2048 samples for a block of 512.
                    setUp (chain, specOf (rate * (double) oversampler.getOversamplingFactor(), 4 * blockSize, channels), gainDb);

                    Preamp ours;
                    ours.prepare (specOf (rate, blockSize, channels));
                    ours.setParameters ({ gainDb });

                    const auto input = makeSignal (kind, channels, (int) (rate * 0.1), rate, 0.5f);
                    auto expected = input, actual = input;
                    inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                    {
                        // Kept in a named variable because the processing context takes a
                        // reference to a block it can modify, which a temporary cannot provide.
                        auto up = oversampler.processSamplesUp (b);
                        chain.process (juce::dsp::ProcessContextReplacing<float> (up));
                        oversampler.processSamplesDown (b);
                    });
                    // Our Preamp does all three steps in one call, so this also checks how the
                    // oversampler and the chain are joined, which the separate tests leave out.
                    processInBlocks (ours, actual, blockSize);

                    EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                        << "gain " << gainDb << ", block " << blockSize << ", signal " << (int) kind << ", channels " << channels;
                }
}

TEST (StageEquivalence, StereoFilterMatchesTheFrameworkFilterAtEveryType)
{
    // Both channels in the lanes of one filter against the framework's per-channel filter,
    // down to low cutoffs at high rates and for blocks of every length used.
    using Type = juce::dsp::StateVariableTPTFilterType;

    for (double rate : { 44100.0, 96000.0, 384000.0 })
        for (auto type : { Type::highpass, Type::bandpass, Type::lowpass })
            for (float cutoff : { 40.0f, 720.0f, 6500.0f, 12000.0f })
                for (auto kind : allSignals)
                    for (int blockSize : { 1, 32, 512 })
                    {
                        // Fifty milliseconds at each rate, so the number of samples grows from
                        // 2205 at 44.1 kHz to 19200 at 384 kHz and the low cutoffs get the same
                        // time to act.
                        const int length = (int) (rate * 0.05);
                        const auto input = makeSignal (kind, 2, length, rate, 1.0f);

                        Svf reference;
                        // Prepared before the cutoff is set, because the coefficient depends on
                        // the ratio of cutoff to sample rate.
                        reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
                        reference.setType (type);
                        reference.setCutoffFrequency (cutoff);
                        StereoFilters::TptFilter ours;
                        ours.prepare (rate);
                        ours.setType (type);
                        ours.setCutoffFrequency (cutoff);

                        auto expected = input, actual = input;
                        inBlocks (expected, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            reference.process (juce::dsp::ProcessContextReplacing<float> (b));
                        });
                        inBlocks (actual, blockSize, [&] (juce::dsp::AudioBlock<float> b)
                        {
                            float* l = b.getChannelPointer (0);
                            float* r = b.getChannelPointer (1);
                            // One left and one right sample go into the lanes of a single value,
                            // pass the filter together and are written back to the same places.
                            for (int i = 0; i < (int) b.getNumSamples(); ++i)
                                StereoFilters::scatter (ours.processSample (StereoFilters::gather (l, r, i)), l, r, i);
                            // The framework's process call flushes tiny states to zero at the end
                            // of each block. Doing it at the same point here keeps the two states
                            // in step; our per-sample call leaves it to the caller.
                            ours.snapToZero();
                        });

                        EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                            << "rate " << rate << ", type " << (int) type << ", cutoff " << cutoff
                            << ", signal " << (int) kind << ", block " << blockSize;
                    }
}

namespace
{
using PeakFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using ReferenceCabinet = juce::dsp::ProcessorChain<Svf, PeakFilter, PeakFilter, PeakFilter, PeakFilter, Svf, Svf>;

std::array<float, 6> peakCoefficients (double rate, const CabinetVoicing::Peak& p)
{
    // The framework wants the peak's gain as a factor, so decibels are converted first: 6 dB
    // becomes about 1.995 and 0 dB becomes 1, which leaves the band flat.
    return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (rate, p.frequency, p.q,
                                                                      std::pow (10.0f, p.gainDb / 20.0f));
}

// Changes coefficients only and leaves the filter memories alone, so it can also be called in the
// middle of a run. Assigning through `state` updates the one coefficient object that both
// channels' filters share.
void voice (ReferenceCabinet& c, const CabinetVoicing& v, double rate)
{
    c.get<0>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
    c.get<0>().setCutoffFrequency (v.highPassHz);
    *c.get<1>().state = peakCoefficients (rate, v.peaks[0]);
    *c.get<2>().state = peakCoefficients (rate, v.peaks[1]);
    *c.get<3>().state = peakCoefficients (rate, v.peaks[2]);
    *c.get<4>().state = peakCoefficients (rate, v.peaks[3]);
    // The same cutoff twice makes a steeper slope, 24 dB per octave instead of 12. Neither filter
    // is given a type, because low-pass is the framework's default.
    c.get<5>().setCutoffFrequency (v.lowPassHz);
    c.get<6>().setCutoffFrequency (v.lowPassHz);
}

} // namespace

TEST (StageEquivalence, CabinetVoicingMatchesTheFrameworkChain)
{
    // Every voicing, switched to the next one half way through without touching the states,
    // with mono blocks (which must leave the right channel's states alone) now and then.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 1, 32, 64, 128, 512 })
            for (auto kind : { Signal::plucks, Signal::noise, Signal::square })
                for (int row = 0; row < CabinetVoicings::numBuiltIn; ++row)
                {
                    const int length = (int) (rate * 0.1);
                    const auto input = makeSignal (kind, 2, length, rate, 1.0f);
                    // The last row wraps round to row 0, so each voicing is both started with and
                    // switched to.
                    const int next = (row + 1) % CabinetVoicings::numBuiltIn;

                    ReferenceCabinet reference;
                    reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
                    voice (reference, CabinetVoicings::table[(size_t) row], rate);
                    VoicingFilters ours;
                    ours.prepare (rate);
                    Cabinet::designVoicing (ours, row, rate);

                    auto expected = input, actual = input;
                    int blockIndex = 0;
                    for (int start = 0; start < length; start += blockSize, ++blockIndex)
                    {
                        // True for exactly one block, the first that starts at or after the
                        // middle. At 48 kHz the length is 4800; with blocks of 512 that is the one
                        // starting at 2560, since 2048 is still below 2400. Both sides switch
                        // between blocks, at the same sample.
                        if (start >= length / 2 && start - blockSize < length / 2)
                        {
                            voice (reference, CabinetVoicings::table[(size_t) next], rate);
                            Cabinet::designVoicing (ours, next, rate);
                        }

                        // Blocks 3, 10, 17 and so on are mono. Their right samples stay
                        // unprocessed on both sides and so compare equal; a right state that was
                        // wrongly advanced shows up in the next stereo block.
                        processSlice (reference, ours, expected, actual, start, juce::jmin (blockSize, length - start),
                                      blockIndex % 7 == 3 ? 1 : 2);
                    }

                    EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                        << "rate " << rate << ", block " << blockSize << ", signal " << (int) kind << ", row " << row;
                }
}

namespace
{
// N biquads in series on both channels against one juce::IIRFilter per band and channel,
// with a mono block (which must leave the right channel's states alone) now and then.
template <size_t N>
double biquadSeriesErrorDb (const std::array<juce::IIRCoefficients, N>& bank, double rate, int blockSize, Signal kind)
{
    // The framework's filter holds the state of one channel, so each band needs two of them, while
    // one of our biquads serves both channels.
    std::array<juce::IIRFilter, N> left, right;
    std::array<StereoFilters::Biquad, N> ours;
    for (size_t b = 0; b < N; ++b)
    {
        left[b].setCoefficients (bank[b]);
        right[b].setCoefficients (bank[b]);
        ours[b].setCoefficients (bank[b]);
    }

    const int length = (int) (rate * 0.1);
    const auto input = makeSignal (kind, 2, length, rate, 1.0f);
    auto expected = input, actual = input;

    int blockIndex = 0;
    for (int start = 0; start < length; start += blockSize, ++blockIndex)
    {
        const int n = juce::jmin (blockSize, length - start);
        // Blocks 2, 7, 12 and so on. The right filters are skipped on the reference side, and ours
        // gets a null right pointer, which is how processSeries is told that there is no second
        // channel.
        const bool mono = blockIndex % 5 == 2;

        // Runs each band over the whole block before the next one starts. This gives the same
        // result as passing every sample through all bands in turn, because no band feeds back
        // into an earlier one.
        for (auto& f : left)
            f.processSamples (expected.getWritePointer (0, start), n);
        if (! mono)
            for (auto& f : right)
                f.processSamples (expected.getWritePointer (1, start), n);

        StereoFilters::processSeries (ours, actual.getWritePointer (0, start),
                                      mono ? nullptr : actual.getWritePointer (1, start), n);
    }
    return errorDb (expected, actual);
}
} // namespace

TEST (StageEquivalence, BiquadSeriesMatchesTheFrameworkBiquads)
{
    // The tone stack's four bands and the equaliser's ten, with shelves and peaks from the
    // framework's coefficient makers, down to a narrow 31 Hz peak at 96 kHz.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 1, 32, 128, 512 })
            for (auto kind : allSignals)
            {
                // The last argument of each maker is a factor, not decibels: 2.5 is about +8 dB
                // and 0.4 about -8 dB, so the bank holds strong boosts and cuts at once.
                const std::array<juce::IIRCoefficients, 4> toneStack {
                    juce::IIRCoefficients::makeLowShelf (rate, 100.0, 0.707, 2.5f),
                    juce::IIRCoefficients::makePeakFilter (rate, 950.0, 0.5, 0.9f),
                    juce::IIRCoefficients::makeHighShelf (rate, 4250.0, 0.6, 3.2f),
                    juce::IIRCoefficients::makeHighShelf (rate, 5250.0, 0.6, 0.4f)
                };
                std::array<juce::IIRCoefficients, 10> equaliser;
                const double centres[] { 31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
                // The centre is held below half the sample rate, where a peak filter can no longer
                // be designed; at 44.1 kHz the limit is 19845 Hz. Neighbouring bands alternate
                // between about +12 dB and -12 dB, which makes them work against each other.
                for (size_t b = 0; b < equaliser.size(); ++b)
                    equaliser[b] = juce::IIRCoefficients::makePeakFilter (rate, juce::jmin (centres[b], 0.45 * rate), 2.0,
                                                                          b % 2 == 0 ? 3.98f : 0.25f);

                EXPECT_LT (biquadSeriesErrorDb (toneStack, rate, blockSize, kind), maxErrorDb)
                    << "tone stack, rate " << rate << ", block " << blockSize << ", signal " << (int) kind;
                EXPECT_LT (biquadSeriesErrorDb (equaliser, rate, blockSize, kind), maxErrorDb)
                    << "equaliser, rate " << rate << ", block " << blockSize << ", signal " << (int) kind;
            }
}

namespace
{
// A pedal against `reference (buffer, channels)`, block by block, with a mono block now and then
// (which must leave the right channel's filter states alone).
template <typename Pedal, typename Reference>
double pedalErrorDb (Pedal& pedal, Reference&& reference, double rate, int blockSize, Signal kind)
{
    // A fifth of a second, so even blocks of 512 at 44.1 kHz give 18 blocks, and the mono ones at
    // 4, 10 and 16 all occur.
    const int length = (int) (rate * 0.2);
    const auto input = makeSignal (kind, 2, length, rate, 0.5f);
    auto expected = input, actual = input;

    int blockIndex = 0;
    for (int start = 0; start < length; start += blockSize, ++blockIndex)
    {
        const int n = juce::jmin (blockSize, length - start);
        const int channels = blockIndex % 6 == 4 ? 1 : 2;
        // These buffers refer to the existing samples from `start` on and own nothing. What the
        // reference and the pedal write therefore goes straight into expected and actual, which
        // must outlive them.
        juce::AudioBuffer<float> e (expected.getArrayOfWritePointers(), channels, start, n);
        juce::AudioBuffer<float> a (actual.getArrayOfWritePointers(), channels, start, n);
        reference (e, channels);
        pedal.process (juce::dsp::AudioBlock<float> (a));
    }
    return errorDb (expected, actual);
}

// The gain comes before the shaper, so it sets how hard the curve is driven and not just how loud
// the result is.
void shape (juce::AudioBuffer<float>& b, float preGain, float (*shaper) (float))
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, shaper (preGain * b.getSample (ch, i)));
}
} // namespace

TEST (StageEquivalence, BoostAndDistortionPedalsMatchTheFrameworkFilters)
{
    // Each pedal as the framework's filters, the scalar shaper and plain gains compute it.
    const BoostPedal::Params boosts[] { { 6.0f, 800.0f, 2.0f }, { 24.0f, 5000.0f, 6.0f } };
    // The last field is a plain factor here, 0.725 being about -2.8 dB, whereas the boost's last
    // field is in decibels and is converted before use.
    const DistortionPedal::Params distortions[] { { 12.0f, 3350.0f, 0.725f }, { 40.0f, 600.0f, 1.1f } };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 32, 128, 512 })
            for (auto kind : { Signal::plucks, Signal::noise, Signal::burstAfterSilence })
            {
                const auto setup = specOf (rate, blockSize, 2);

                for (const auto& settings : boosts)
                {
                    BoostPedal ours;
                    ours.prepare (setup);
                    ours.setParameters (settings);

                    Svf highPass, lowPass;
                    // Gives both filters the common settings, including the low-pass type; the
                    // first one is then changed to a high-pass below.
                    for (auto* f : { &highPass, &lowPass })
                    {
                        f->prepare (setup);
                        f->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                        f->setResonance (BoostPedal::filterResonance);
                    }
                    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
                    highPass.setCutoffFrequency (BoostPedal::highPassHz);
                    lowPass.setCutoffFrequency (settings.toneHz);

                    // The filters are captured by reference and live outside the function, so
                    // their states carry on from block to block as the pedal's do.
                    const double error = pedalErrorDb (ours, [&] (juce::AudioBuffer<float>& e, int channels)
                    {
                        for (int ch = 0; ch < channels; ++ch)
                            for (int i = 0; i < e.getNumSamples(); ++i)
                                e.setSample (ch, i, highPass.processSample (ch, e.getSample (ch, i)));
                        // The per-sample calls above do not flush tiny states as the framework's
                        // block call does, so it is done by hand once per block.
                        highPass.snapToZero();
                        shape (e, dbToGain (settings.inputGainDb), &Waveshapers::boost);
                        juce::dsp::AudioBlock<float> block (e);
                        lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
                        // The output gain comes last, after the tone filter, so it changes the
                        // level without driving the shaper any harder.
                        e.applyGain (dbToGain (settings.outputGainDb));
                    }, rate, blockSize, kind);

                    EXPECT_LT (error, maxErrorDb) << "boost into " << settings.inputGainDb << " dB, rate " << rate
                                                  << ", block " << blockSize << ", signal " << (int) kind;
                }

                for (const auto& settings : distortions)
                {
                    DistortionPedal ours;
                    ours.prepare (setup);
                    ours.setParameters (settings);

                    Svf lowPass;
                    lowPass.prepare (setup);
                    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                    lowPass.setResonance (DistortionPedal::filterResonance);
                    lowPass.setCutoffFrequency (settings.toneHz);

                    // The channel count has no name because the buffer passed in already has just
                    // the channels to process; the boost needs it for its per-sample loop.
                    const double error = pedalErrorDb (ours, [&] (juce::AudioBuffer<float>& e, int)
                    {
                        // The order is drive, shaper, tone filter, output gain. There is no filter
                        // ahead of the shaper, unlike in the boost.
                        shape (e, dbToGain (settings.inputGainDb), &Waveshapers::distortion);
                        juce::dsp::AudioBlock<float> block (e);
                        lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
                        e.applyGain (settings.outputGain);
                    }, rate, blockSize, kind);

                    EXPECT_LT (error, maxErrorDb) << "distortion into " << settings.inputGainDb << " dB, rate " << rate
                                                  << ", block " << blockSize << ", signal " << (int) kind;
                }
            }
}

namespace
{
// Where two runs first differ, for the failure message.
std::string firstDifference (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    // Time is the outer loop, so the result is the earliest difference in either channel and not
    // the first one on the left. Nine decimals are printed because the values may differ only in
    // their last bits.
    for (int i = 0; i < expected.getNumSamples(); ++i)
        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            if (expected.getSample (ch, i) != actual.getSample (ch, i))
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": "
                     + juce::String (expected.getSample (ch, i), 9).toStdString() + " expected, "
                     + juce::String (actual.getSample (ch, i), 9).toStdString() + " computed";
    return "none";
}
} // namespace

TEST (StageEquivalence, ReverbMatchesTheFrameworkReverb)
{
    // Bit for bit against juce::dsp::Reverb given the same calls: settings (width too) changing
    // every 2000 samples so the smoothing runs, freeze for a while, a reset part-way, mono blocks
    // now and then. At 8 kHz the shortest comb holds 202 samples and the shortest all-pass 40,
    // so the long blocks there wrap every line within one call.
    struct Case { double rate; std::initializer_list<int> blockSizes; };
    const Case cases[] {
        { 8000.0,   { 1, 7, 199, 512, 2048 } },
        { 44100.0,  { 1, 32, 128, 512, 2048 } },
        { 48000.0,  { 32, 128, 1000 } },
        { 96000.0,  { 1, 32, 128, 512 } },
        { 192000.0, { 64, 4096 } },
    };

    for (const auto& c : cases)
        for (int blockSize : c.blockSizes)
            for (auto kind : { Signal::plucks, Signal::noise, Signal::burstAfterSilence })
            {
                const double rate = c.rate;
                juce::dsp::Reverb reference;
                StereoReverb ours;
                const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, 2 };
                reference.prepare (setup);
                ours.prepare (setup);

                // At least 24 blocks, however long they are. At 8 kHz half a second is 4000
                // samples, not even two blocks of 2048, so the run is stretched to 49152 to fit in
                // the mono blocks, the reset and the changes of settings.
                const int length = juce::jmax ((int) (rate * 0.5), 24 * blockSize);
                const auto input = makeSignal (kind, 2, length, rate, 0.5f);
                auto expected = input, actual = input;

                int blockIndex = 0, settingsIndex = -1;
                for (int start = 0; start < length; start += blockSize, ++blockIndex)
                {
                    // The index starts at -1, so the first block always brings settings. It
                    // follows the block's start, so long blocks skip some: with 4096 samples the
                    // starts 0, 4096 and 8192 give 0, 2 and 4.
                    if (start / 2000 != settingsIndex)
                    {
                        settingsIndex = start / 2000;
                        juce::Reverb::Parameters p;
                        // Steps through 0, 0.25, 0.5, 0.75 and 1. At index 7, x is 0.5, which
                        // gives room size 0.5, damping 0.5, wet 0.35, dry 0.75 and width 0.75.
                        const float x = (float) (settingsIndex % 5) / 4.0f;
                        p.roomSize = x;
                        p.damping = 1.0f - x;
                        p.wetLevel = 0.5f * x + 0.1f;
                        p.dryLevel = 1.0f - 0.5f * x;
                        p.width = 1.0f - 0.5f * x;
                        // Freezes at indices 3, 10, 17 and so on, where reached, and lets go at
                        // the next change, so entering and leaving the frozen state are both
                        // compared.
                        p.freezeMode = settingsIndex % 7 == 3 ? 1.0f : 0.0f;
                        reference.setParameters (p);
                        ours.setParameters (p);
                    }
                    // Holds for a single block, the first that starts in the second half. The
                    // reset comes after any new settings and before the block is processed, in the
                    // same order on both sides.
                    if (start >= length / 2 && start - blockSize < length / 2)
                    {
                        reference.reset();
                        ours.reset();
                    }

                    processSlice (reference, ours, expected, actual, start, juce::jmin (blockSize, length - start),
                                  blockIndex % 5 == 3 ? 1 : 2);
                }

                // Exact equality instead of the -100 dB limit, because this reverb has to do the
                // same arithmetic in the same order. The message, with its search for the first
                // difference, is built only when the check fails.
                EXPECT_TRUE (identical (expected, actual))
                    << "rate " << rate << ", block " << blockSize << ", signal " << (int) kind
                    << ", first difference at " << firstDifference (expected, actual);
            }
}
