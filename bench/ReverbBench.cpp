// The room reverb alone against the framework's (juce::dsp::Reverb) on the same stereo input and
// settings: real-time factor of each, best of the passes, the two timed in alternate passes so
// that a busy machine slows both alike.
//
//   brontal-reverb-bench [--seconds 2] [--rates 44100,48000,96000] [--blocks 32,128,512] [--repeat 5]
#include "BenchOptions.h"
#include "BlockTiming.h"
#include "reverb/StereoReverb.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdio>

namespace
{
// Seconds for one pass over `input` in blocks of `blockSize`.
template <typename Process>
double timePass (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& block, int blockSize, Process&& process)
{
    const int length = input.getNumSamples();
    const double start = BlockTiming::seconds();
    // Only whole blocks are processed, and a shorter remainder is left out: 88200 samples in
    // blocks of 512 give 172 blocks, or 88064 samples. The audio length worked out in main must be
    // rounded the same way.
    for (int position = 0; position + blockSize <= length; position += blockSize)
    {
        // Processing happens in place, so the block is refilled from the input each time;
        // otherwise a reverb would be fed its own output. The copy is part of the measured time,
        // equally for both reverbs.
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, position, blockSize);
        process (juce::dsp::AudioBlock<float> (block));
    }
    return BlockTiming::seconds() - start;
}
} // namespace

int main (int argc, char** argv)
{
    BenchOptions::Options options { { "--seconds", "2" }, { "--rates", "44100,48000,96000" },
                                                   { "--blocks", "32,128,512" }, { "--repeat", "5" } };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;
    const double seconds = options["--seconds"].getDoubleValue();
    // At least one pass, since with none the best times would keep their huge starting values.
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());

    std::printf ("Stereo noise in, room 0.5, damping 0.5, wet 0.3, dry 0.85. RT factor: audio seconds per second\n"
                 "of the high-resolution clock, best of %d passes of %.1f s each, the two reverbs in alternate passes.\n\n",
                 repeats, seconds);
    std::printf ("%7s %6s | %12s %12s %8s\n", "rate", "block", "framework RT", "ours RT", "speed-up");

    // Flushes denormals to zero on this thread for the rest of main, so that very small values in
    // a decaying tail don't slow the arithmetic and skew the times.
    juce::ScopedNoDenormals noDenormals;
    juce::Reverb::Parameters settings;
    settings.roomSize = 0.5f;
    settings.damping = 0.5f;
    settings.wetLevel = 0.3f;
    settings.dryLevel = 0.85f;

    for (double rate : BenchOptions::parseList (options["--rates"]))
        for (double blockValue : BenchOptions::parseList (options["--blocks"]))
        {
            const int blockSize = juce::jmax (1, (int) blockValue);
            const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };
            // New instances for each rate and block size, so no tail or setting carries over from
            // the previous row.
            juce::dsp::Reverb framework;
            StereoReverb ours;
            framework.prepare (spec);
            ours.prepare (spec);
            framework.setParameters (settings);
            ours.setParameters (settings);

            // Never shorter than one block, so even a tiny --seconds value gives each pass
            // something to process and a non-zero audio length.
            juce::AudioBuffer<float> input (2, juce::jmax (blockSize, (int) (seconds * rate)));
            // The fixed seed repeats the same noise on every run; the samples lie between -0.25
            // and 0.25.
            juce::Random random (5);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    input.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
            juce::AudioBuffer<float> block (2, blockSize);

            auto runFramework = [&] (juce::dsp::AudioBlock<float> b)
            {
                // The AudioBlock only refers to the samples of `block`, so the output overwrites
                // the buffer that timePass refills.
                framework.process (juce::dsp::ProcessContextReplacing<float> (b));
            };
            auto runOurs = [&] (juce::dsp::AudioBlock<float> b) { ours.process (b); };

            double bestFramework = 1.0e30, bestOurs = 1.0e30;
            for (int pass = 0; pass < repeats; ++pass)
            {
                // The minimum keeps the pass least disturbed by other work on the machine.
                bestFramework = juce::jmin (bestFramework, timePass (input, block, blockSize, runFramework));
                bestOurs = juce::jmin (bestOurs, timePass (input, block, blockSize, runOurs));
            }

            // The integer division is deliberate: it counts the whole blocks timePass played and
            // leaves out the remainder.
            const double audioSeconds = (double) (input.getNumSamples() / blockSize * blockSize) / rate;
            // The speed-up is the framework's time over ours, so a value above 1 means ours is
            // faster.
            std::printf ("%7d %6d | %11.1fx %11.1fx %7.2fx\n", (int) rate, blockSize, audioSeconds / bestFramework,
                         audioSeconds / bestOurs, bestFramework / bestOurs);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush (stdout);
        }
    return 0;
}
