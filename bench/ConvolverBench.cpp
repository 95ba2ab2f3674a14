// The cabinet convolver alone against the framework's, on the same response and input: real-time
// factor (best of the passes) and the slowest block as a share of its duration.
//
//   brontal-convolver-bench [--seconds 3] [--rates 44100,48000,96000] [--blocks 32,64,128,512]
//                           [--lengths 0.5,1,2] [--repeat 3] [--which both|ours|framework]
#include "BenchOptions.h"
#include "BlockTiming.h"
#include "cabinet/PartitionedConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdio>

namespace
{
// The envelope falls from 1 to exp(-6.9), about 0.001 or -60 dB, at the end of the buffer. A fixed
// seed gives the same samples on every call, so both convolvers get identical data.
juce::AudioBuffer<float> decayingNoise (int channels, int length, juce::int64 seed)
{
    juce::AudioBuffer<float> b (channels, length);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.9f * (float) i / (float) length));
    return b;
}

// The two block figures are fractions of a block's duration: 1.0 means the block took as long to
// compute as it lasts.
struct Figures { double realTimeFactor = 0.0, worstBlock = 0.0, steadyWorst = 0.0; };

// Works with any class that shares the framework convolution's calls. It loads the response, waits
// for it while processing silence, warms up on noise and only then times.
template <typename Convolver>
Figures run (Convolver& convolver, double rate, int blockSize, double irSeconds, double seconds, int repeats)
{
    convolver.prepare ({ rate, (juce::uint32) blockSize, 2 });
    auto ir = decayingNoise (2, (int) (irSeconds * rate), 7);
    // Read before the move below, which may leave `ir` empty.
    const int expected = ir.getNumSamples();
    // Trimming could shorten the framework's response, and its size would then never equal
    // `expected` in the wait below.
    convolver.loadImpulseResponse (std::move (ir), rate, juce::dsp::Convolution::Stereo::yes,
                                   juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);

    juce::AudioBuffer<float> block (2, blockSize);
    auto play = [&]
    {
        juce::dsp::AudioBlock<float> b (block);
        convolver.process (juce::dsp::ProcessContextReplacing<float> (b));
    };

    // Until the response is in and the crossfade over.
    for (int waited = 0; convolver.getCurrentIRSize() != expected && waited < 30000; ++waited)
    {
        // The framework loads in the background and takes the new response over while processing,
        // so blocks must keep running during the wait.
        block.clear();
        play();
        juce::Thread::sleep (1);
    }
    // One second of noise, played as a loop.
    const auto input = decayingNoise (2, (int) rate, 3);
    int position = 0;
    auto next = [&]
    {
        // Processing overwrites `block`, so it is refilled each time. At 44100 Hz with blocks of
        // 512, position 44032 takes the last 68 samples and then 444 from the start.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, input.getSample (ch, (position + i) % input.getNumSamples()));
        position = (position + blockSize) % input.getNumSamples();
        play();
    };
    // About 0.2 s of untimed noise, 18 blocks of 512 at 48000 Hz, replaces the silence left in the
    // convolver's history.
    for (int i = 0; i < (int) (0.2 * rate) / blockSize; ++i)
        next();

    // Whole multiples of 16384 samples: work recurring with a partition's period falls on the
    // same block positions in every pass.
    const long alignment = juce::jmax (1L, 16384L / blockSize);
    // Rounds down to whole groups: 3 s at 48000 Hz in blocks of 512 is 281 blocks, with groups of
    // 32 that leaves 256. Very short runs still get one group.
    const long blocks = juce::jmax (1L, (long) (seconds * rate / blockSize) / alignment) * alignment;
    std::vector<double> fastestAtPosition ((size_t) blocks);
    const auto t = BlockTiming::time (next, fastestAtPosition, repeats);
    // Audio seconds over the fastest pass, then block times over block duration: 1 ms for 512
    // samples at 48000 Hz is 0.094.
    return { (double) blocks * blockSize / rate / t.bestPass, t.worstBlock * rate / blockSize,
             t.steadyWorst * rate / blockSize };
}

} // namespace

int main (int argc, char** argv)
{
    BenchOptions::Options options { { "--seconds", "3" }, { "--rates", "44100,48000,96000" },
                                                   { "--blocks", "32,64,128,512" }, { "--lengths", "0.5,1,2" },
                                                   { "--repeat", "3" }, { "--which", "both" } };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;
    const double seconds = options["--seconds"].getDoubleValue();
    // Text that is not a number reads as 0, and without a pass there would be no best time to
    // divide by.
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());
    // Only the exact words "ours" and "framework" switch the other one off; anything else runs
    // both.
    const bool ours = options["--which"] != "framework", framework = options["--which"] != "ours";

    std::printf ("Stereo response of decaying noise, normalised; stereo noise in. RT factor: audio seconds per\n"
                 "second of the high-resolution clock (best of %d passes of %.1f s). Worst: the slowest block's time over its duration\n"
                 "in a further pass. Steady: the same for the slowest block position, each at its fastest over\n"
                 "%d further passes (without the interruptions of a busy machine).\n\n",
                 repeats, seconds, repeats);
    std::printf ("%7s %6s %6s | %12s %8s %8s | %12s %8s %8s\n", "rate", "block", "IR s",
                 "framework RT", "worst", "steady", "ours RT", "worst", "steady");

    for (double rate : BenchOptions::parseList (options["--rates"]))
        for (double length : BenchOptions::parseList (options["--lengths"]))
            for (double block : BenchOptions::parseList (options["--blocks"]))
            {
                // A convolver that is not run keeps its zeros, and they are printed in its
                // columns.
                Figures f, o;
                if (framework)
                {
                    // Built anew for each row and destroyed before the other convolver runs, so
                    // its loading thread cannot disturb that timing.
                    juce::dsp::Convolution reference { juce::dsp::Convolution::NonUniform { 2048 } };
                    f = run (reference, rate, (int) block, length, seconds, repeats);
                }
                if (ours)
                {
                    PartitionedConvolver convolver;
                    o = run (convolver, rate, (int) block, length, seconds, repeats);
                }
                std::printf ("%7d %6d %6.2f | %11.1fx %7.1f%% %7.1f%% | %11.1fx %7.1f%% %7.1f%%\n", (int) rate,
                             (int) block, length, f.realTimeFactor, 100.0 * f.worstBlock, 100.0 * f.steadyWorst,
                             o.realTimeFactor, 100.0 * o.worstBlock, 100.0 * o.steadyWorst);
                // Rows take seconds to measure; flushing shows each at once even when the output
                // goes to a pipe or file.
                std::fflush (stdout);
            }
    return 0;
}
