// The preamp alone: its oversampler and its shaper chain, ns per stereo frame at the base rate,
// for each instruction set this machine runs (best of the passes).
//
//   brontal-preamp-bench [--rate 48000] [--block 128] [--seconds 2] [--repeat 5] [--gain 55.58]
#include "BenchOptions.h"
#include "dsp/InstructionSets.h"
#include "preamp/Preamp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
// Decaying plucks in both channels, the level the limiter hands the preamp.
juce::AudioBuffer<float> plucks (double rate, int length)
{
    juce::AudioBuffer<float> b (2, length);
    for (int i = 0; i < length; ++i)
    {
        // The time since the last pluck, which starts again every half second: sample 36000 at
        // 48000 Hz is at 0.75 s, so 0.25 s into its pluck. Both sines are zero there at the start,
        // so a new pluck begins from silence.
        const double t = (double) i / rate, local = std::fmod (t, 0.5);
        const double s = std::sin (juce::MathConstants<double>::twoPi * 110.0 * local)
                       + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * local);
        // The two channels differ in level and decay, so they never carry identical samples. The
        // partials sum to at most 1.5, which keeps the peaks below 0.6 here and 0.525 on the
        // right.
        b.setSample (0, i, (float) (0.4 * s * std::exp (-4.0 * local)));
        b.setSample (1, i, (float) (0.35 * s * std::exp (-3.0 * local)));
    }
    return b;
}

// Runs the body `repeats` times and keeps the fastest, since interruptions can only add time.
// `frames` must be the number of frames that one call of the body processes.
template <typename Body>
double bestNanosecondsPerFrame (Body&& body, long frames, int repeats)
{
    double best = 1.0e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min (best, took.count() / (double) frames);
    }
    return best;
}
} // namespace

int main (int argc, char** argv)
{
    BenchOptions::Options options { { "--rate", "48000" }, { "--block", "128" }, { "--seconds", "2" },
                                    { "--repeat", "5" }, { "--gain", "55.5813" } };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;

    const double rate = options["--rate"].getDoubleValue();
    // At least 1, because the block size is a divisor two lines below.
    const int block = juce::jmax (1, options["--block"].getIntValue());
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());
    // Whole blocks, and at least one: 2 s at 48000 Hz in blocks of 128 make 750. The input is cut
    // to exactly this length, so no partial block is left over.
    const long blocks = juce::jmax (1L, (long) (options["--seconds"].getDoubleValue() * rate / block));
    const float gainDb = options["--gain"].getFloatValue();

    const auto input = plucks (rate, (int) (blocks * block));
    juce::AudioBuffer<float> work (2, block);

    std::printf ("ns per stereo frame at %.0f Hz, blocks of %d, gain %.2f dB, best of %d passes\n", rate, block, gainDb, repeats);
    std::printf ("%-9s %10s %12s %10s\n", "set", "preamp", "oversampler", "chain");

    // Relies on the enum counting up from 0 without gaps, each value up to supported() being a set
    // that this machine can run.
    for (int s = 0; s <= (int) InstructionSets::supported(); ++s)
    {
        const auto set = (InstructionSet) s;
        // Selected before the stages are built, so that their set-up and their processing both
        // happen under this set.
        InstructionSets::use (set);

        Preamp preamp;
        preamp.prepare ({ rate, (juce::uint32) block, 2 });
        preamp.setParameters ({ gainDb });
        HalfBandOversampler oversampler (2, (size_t) block);
        PreampChain chain;
        // Standing alone, the chain has to be prepared for the oversampled signal: 48000 Hz and
        // blocks of 128 become 192000 Hz and 512.
        chain.prepare ({ 4.0 * rate, (juce::uint32) (4 * block), 2 });
        chain.setGainDecibels (gainDb);
        Preamp::configureFilters (chain);

        // Plays the whole input through `process`, one block at a time. Each block is copied first
        // because the stages overwrite it, and that copy is part of the whole and resampling
        // figures.
        auto eachBlock = [&] (auto&& process)
        {
            for (long k = 0; k < blocks; ++k)
            {
                for (int ch = 0; ch < 2; ++ch)
                    work.copyFrom (ch, 0, input, ch, (int) (k * block), block);
                juce::dsp::AudioBlock<float> b (work);
                process (b);
            }
        };

        // Frames at the base rate, also for the chain, so that the three columns can be compared
        // directly.
        const long frames = blocks * block;
        const double whole = bestNanosecondsPerFrame ([&] { eachBlock ([&] (auto& b) { preamp.process (b); }); }, frames, repeats);
        const double resampling = bestNanosecondsPerFrame ([&] { eachBlock ([&] (auto& b)
        {
            oversampler.processSamplesUp (b);
            oversampler.processSamplesDown (b);
        }); }, frames, repeats);
        // The chain on the upsampled block, as the preamp runs it.
        const double shaping = bestNanosecondsPerFrame ([&] { eachBlock ([&] (auto& b)
        {
            // `up` refers to the oversampler's own buffer, which the chain shapes in place. Timing
            // this and subtracting the upsampling alone leaves the chain: 9 ns less 3 ns would
            // give 6. The copy of the input cancels as well.
            auto up = oversampler.processSamplesUp (b);
            chain.process (up);
        }); }, frames, repeats) - bestNanosecondsPerFrame ([&] { eachBlock ([&] (auto& b) { oversampler.processSamplesUp (b); }); }, frames, repeats);

        std::printf ("%-9s %10.2f %12.2f %10.2f\n", InstructionSets::name (set), whole, resampling, shaping);
    }
    return 0;
}
