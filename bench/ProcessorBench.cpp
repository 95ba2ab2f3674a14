// Real-time factor, allocations, lock waits and latency of the whole processor, one table per run.
//
//   brontal-bench [--input guitar.flac] [--seconds 4] [--configs default,clean,...]
//                 [--rates 44100,48000,96000] [--blocks 32,64,128,512] [--tmp DIR] [--latency 0|1]
//                 [--repeat 3]
//
// Each row also gives the mean cost of one stereo frame in nanoseconds; after the table, the
// share of one core that one instance takes at 48 kHz with 64-sample blocks, per configuration.
//
// The real-time factor is audio seconds processed per second of the high-resolution clock, on the
// processing thread, best of passes (bench/BlockTiming.h says why not its CPU time).
#include "BenchOptions.h"
#include "ProcessorRun.h"
#include "dsp/InstructionSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
using namespace ProcessorRun;

// Main peak of a response, to a fraction of a sample (parabola through the peak).
double peakPosition (const std::vector<float>& x)
{
    // The search leaves out the first and last samples so that the peak always has a neighbour on
    // both sides. The response needs at least three samples. Among equal peaks the earliest wins.
    size_t peak = 1;
    for (size_t i = 1; i + 1 < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[peak]))
            peak = i;
    // Signed values are used, so a negative peak works as well. Neighbours of 0.5 and 0.7 around
    // 1.0 give a denominator of -0.8 and an offset of 0.5 x -0.2 / -0.8 = 0.125, towards the
    // larger neighbour. A denominator of zero means that the three lie on a line, and the whole
    // index is returned.
    const double a = x[peak - 1], b = x[peak], c = x[peak + 1];
    const double denominator = a - 2.0 * b + c;
    return (double) peak + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

// All in samples at the base rate. The reported latency is a whole number; the peaks have
// fractions.
struct LatencyMeasurement { int reported = 0; double chainPeak = 0.0, filtersPeak = 0.0; };

// An impulse through a transparent setting (clean, drive 0, gate open, a one-sample Custom IR,
// tone knobs at 5), and the same impulse through the chain's filters alone without the
// oversampler (the preamp's three at four times the rate, the tone stack's 900 Hz mid band).
// The difference between the two peaks is the delay the oversampler adds.
LatencyMeasurement measureLatency (double sampleRate, int blockSize, const juce::File& tmpDir)
{
    LatencyMeasurement m;
    auto unitIr = tmpDir.getChildFile ("unit_" + juce::String ((int) sampleRate) + ".wav");
    {
        juce::AudioBuffer<float> ir (2, 4);
        ir.clear();
        ir.setSample (0, 0, 0.5f);
        ir.setSample (1, 0, 0.5f);
        // A file output stream appends to an existing file, so one left from an earlier run in the
        // same directory has to go first.
        unitIr.deleteFile();
        juce::WavAudioFormat wav;
        // The writer owns the stream. Both end with this scope, which completes the file before
        // the processor is asked to load it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (unitIr), sampleRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (ir, 0, 4);
    }

    VirtualAmplifierProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    setParam (p, ParamIDs::clean, 1.0f);
    setParam (p, ParamIDs::drive, 0.0f);
    // Low enough to keep the gate from swallowing an impulse of only 0.01.
    setParam (p, ParamIDs::gate, -100.0f);
    for (auto* id : { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::presence })
        setParam (p, id, 5.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    p.loadCustomImpulseResponse (unitIr);
    // Without the response the measurement would be meaningless, so the zeros are returned and
    // show up as such in the table.
    if (! waitForImpulseResponse (p, block, 1, sampleRate))
        return m;

    // One second of silence, so that parameter changes and the switch of response have settled
    // before the impulse goes in.
    for (int done = 0; done < (int) sampleRate; done += blockSize)
    {
        block.clear();
        processBlock (p, block);
    }

    // 2048 samples with blocks of 128: room for the impulse to come out after the chain's delay.
    const int length = 8 * blockSize + 1024;
    std::vector<float> out ((size_t) length, 0.0f);
    for (int start = 0; start < length; start += blockSize)
    {
        block.clear();
        // Kept small, since the comparison with purely linear filters below holds only as far as
        // the chain itself acts linearly.
        if (start == 0)
            block.setSample (0, 0, 0.01f), block.setSample (1, 0, 0.01f);
        processBlock (p, block);
        // The left channel is enough, as both receive the same impulse and the same response.
        for (int i = 0; i < blockSize && start + i < length; ++i)
            out[(size_t) (start + i)] = block.getSample (0, i);
    }
    m.reported = p.getLatencySamples();
    m.chainPeak = peakPosition (out);

    using Svf = juce::dsp::StateVariableTPTFilter<float>;
    Svf highPass, lowPassA, lowPassB;
    // One channel, one sample at a time, at the oversampled rate. This filter type starts as a
    // low-pass, so only the high-pass has its type set below.
    for (auto* f : { &highPass, &lowPassA, &lowPassB })
        f->prepare ({ 4.0 * sampleRate, 1, 1 });
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (720.0f);
    highPass.setResonance (0.707f);
    lowPassA.setCutoffFrequency (6500.0f);
    lowPassB.setCutoffFrequency (12000.0f);
    juce::IIRFilter mid;
    // The gain is a linear factor: 0.9 is a cut of about 0.9 dB.
    mid.setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, 900.0, 0.5, 0.9f));

    std::vector<float> filtersOnly ((size_t) length, 0.0f);
    for (int n = 0; n < length; ++n)
    {
        float y = 0.0f;
        // Four steps of the fast filters make one output sample. The impulse enters at the very
        // first step, and the value of phase 0 is kept, which lowers the rate without adding a
        // delay. The other three steps still have to run to advance the filters' state. The
        // impulse's height of 1 does not matter, because only the position of the peak is read.
        for (int phase = 0; phase < 4; ++phase)
        {
            const float x = (n == 0 && phase == 0) ? 1.0f : 0.0f;
            const float v = lowPassB.processSample (0, lowPassA.processSample (0, highPass.processSample (0, x)));
            if (phase == 0)
                y = v;
        }
        filtersOnly[(size_t) n] = mid.processSingleSampleRaw (y);
    }
    m.filtersPeak = peakPosition (filtersOnly);
    return m;
}

} // namespace

// Returns 2 for options that cannot be parsed, 1 when any run allocated or waited for a lock on
// the processing thread, and 0 otherwise, so a script can use it as a check. The timings do not
// influence the result.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    BenchOptions::Options options {
        { "--input", "" }, { "--seconds", "4" }, { "--configs", "" },
        { "--rates", "44100,48000,96000" }, { "--blocks", "32,64,128,512" }, { "--tmp", "" },
        { "--latency", "1" }, { "--repeat", "3" }
    };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;

    const juce::File inputFile = options["--input"].isEmpty() ? juce::File() : juce::File (options["--input"]);
    const double seconds = options["--seconds"].getDoubleValue();
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());
    const auto rates = BenchOptions::parseList (options["--rates"]);
    const auto blocks = BenchOptions::parseList (options["--blocks"]);

    // Impulse responses are written here, once per rate.
    const bool ownTmp = options["--tmp"].isEmpty();
    // A directory given by --tmp is kept at the end; one made here gets an unused name and is
    // removed.
    const juce::File tmpDir = ownTmp ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                           .getNonexistentChildFile ("brontal-bench", {})
                                     : juce::File (options["--tmp"]);
    tmpDir.createDirectory();

    // Pointers into the table that configs() returns, in the table's order whatever the order in
    // the option. They also serve as the keys of coreShareAtMeter, so the table must stay in place
    // for the whole run.
    std::vector<const Config*> selected;
    for (const auto& c : configs())
        if (options["--configs"].isEmpty()
            || juce::StringArray::fromTokens (options["--configs"], ",", {}).contains (c.name))
            selected.push_back (&c);

    std::printf ("Kernels: %s build (this machine runs up to %s; BRONTAL_INSTRUCTION_SET=baseline or avx2 for less)\n",
                 InstructionSets::name (InstructionSets::active()), InstructionSets::name (InstructionSets::supported()));
    std::printf ("Input: %s; stereo; best of %d passes of %.1f s of audio each\n",
                 inputFile == juce::File() ? "synthetic plucks" : inputFile.getFullPathName().toRawUTF8(), repeats, seconds);
    std::printf ("RT factor: audio seconds per second of the high-resolution clock on the processing thread.\n"
                 "Worst block: the slowest block's time in a further pass, as a share of the block's duration. Steady worst: the\n"
                 "same for the slowest block position, each position at its fastest over %d further passes\n"
                 "(what the processing itself costs, without the interruptions of a busy machine). Machine:\n"
                 "the worst block of a constant workload taking the same mean time per block, timed the same\n"
                 "way right after (the share of the raw worst that the machine alone can add).\n"
                 "Allocs, locks: heap allocations and lock acquisitions or waits on the processing thread\n"
                 "during the timed passes. ns/frame: the mean time of one stereo frame, 1 / (RT factor x rate).\n\n",
                 repeats);
    std::printf ("%-11s %7s %6s %10s %9s %12s %13s %8s %7s %6s %6s\n", "config", "rate", "block", "RT factor", "ns/frame",
                 "worst block", "steady worst", "machine", "allocs", "locks", "IR s");

    // The figure a player knows from a host's meter: one instance at 48 kHz, 64-sample blocks.
    constexpr double meterRate = 48000.0;
    constexpr int meterBlock = 64;
    std::map<const Config*, double> coreShareAtMeter;

    long totalAllocations = 0, totalLockWaits = 0;
    // Every run goes through this, including the extra ones for the meter figure, so the exit code
    // covers them too.
    auto count = [&] (const Result& r)
    {
        totalAllocations += r.allocations;
        totalLockWaits += r.lockWaits;
    };

    for (double rate : rates)
    {
        const auto input = loadInput (inputFile, rate);
        for (const auto* config : selected)
            for (double blockSize : blocks)
            {
                const auto r = run (*config, rate, (int) blockSize, input, seconds, repeats, tmpDir);
                count (r);
                // Keeps the figure if the table happens to include the meter's rate and block,
                // which saves a second run below. Comparing the rates exactly works because 48000
                // has an exact double.
                if (rate == meterRate && (int) blockSize == meterBlock)
                    coreShareAtMeter[config] = r.coreShare();
                // The response time shows as a dash when there was none to load. The temporary
                // String lives until the end of the whole call, so its raw pointer stays valid
                // while printf reads it.
                std::printf ("%-11s %7d %6d %9.1fx %9.1f %11.1f%% %12.1f%% %7.1f%% %7ld %6ld %6s\n", config->name,
                             (int) rate, (int) blockSize, r.realTimeFactor, r.nanosecondsPerFrame (rate),
                             100.0 * r.worstBlockLoad, 100.0 * r.steadyWorstLoad, 100.0 * r.machineWorstLoad,
                             r.allocations, r.lockWaits, r.irSeconds > 0.0 ? juce::String (r.irSeconds, 2).toRawUTF8() : "-");
                std::fflush (stdout);
            }
    }

    std::printf ("\nOne instance at 48 kHz, 64-sample blocks: the share of one core it takes (1 / RT factor;\n"
                 "measured on its own where the table has no such row)\n");
    for (const auto* config : selected)
    {
        // Fills in what the table did not cover, for instance when --rates leaves out 48000. A
        // real-time factor of 50 is a share of 0.02, printed as 2.00 %.
        if (coreShareAtMeter.count (config) == 0)
        {
            const auto r = run (*config, meterRate, meterBlock, loadInput (inputFile, meterRate), seconds, repeats, tmpDir);
            count (r);
            coreShareAtMeter[config] = r.coreShare();
        }
        std::printf ("  %-11s %5.2f %% of one core\n", config->name, 100.0 * coreShareAtMeter[config]);
    }

    std::printf ("\nConfigurations:\n");
    for (const auto* config : selected)
        std::printf ("  %-11s %s\n", config->name, config->description);

    if (options["--latency"].getIntValue() != 0)
    {
        std::printf ("\nLatency (clean, drive 0, gate open, a one-sample Custom IR, tone knobs at 5): the main\n"
                     "peak of an impulse through the chain, the same through its filters alone without the\n"
                     "oversampler, and their difference, against the latency reported to the host\n");
        std::printf ("%7s %6s %10s %11s %13s %10s\n", "rate", "block", "reported", "chain peak", "filters peak", "measured");
        for (double rate : rates)
        {
            // Blocks of 128 whatever --blocks says, so this table has one row per rate.
            const auto m = measureLatency (rate, 128, tmpDir);
            // The last column is what the oversampler alone delays: a chain peak of 60.5 against a
            // filters peak of 2.5 would measure 58 samples, to be held against the reported
            // figure.
            std::printf ("%7d %6d %10d %11.2f %13.2f %10.2f\n", (int) rate, 128, m.reported, m.chainPeak,
                         m.filtersPeak, m.chainPeak - m.filtersPeak);
        }
    }

    std::printf ("\nOn the processing thread, all configurations: %ld allocations, %ld lock waits%s\n", totalAllocations,
                 totalLockWaits, testing_support::canCountLockWaits() ? "" : " (not counted in this build)");
    if (ownTmp)
        tmpDir.deleteRecursively();
    return totalAllocations == 0 && totalLockWaits == 0 ? 0 : 1;
}
