// What each of the engine's own versions of a framework class buys in the whole chain.
//
//   brontal-framework-bench [--input guitar.flac] [--seconds 4] [--configs default,clean,...]
//                           [--rates 44100,48000,96000] [--blocks 32,64,128,512] [--repeat 3]
//
// The engine has no way to swap one of its stages for the framework's class, so for every
// configuration of brontal-bench's table (bench/ProcessorRun.h) this times, in one run: the
// whole processor as it is; then, for each stage that plays in that configuration, our stage
// and the same job built from the framework's classes (tests/support/FrameworkStages.h, the
// ones the equivalence tests compare against), each alone, with the configuration's settings,
// rate and block size, on its input signal, in alternate passes. The chain with the
// framework's class in its place is computed as chain - ours + framework; what ours buys is
// the share of that chain's time it saves.
#include "BenchOptions.h"
#include "FrameworkStages.h"
#include "ParameterMapping.h"
#include "ProcessorRun.h"
#include "cabinet/PartitionedConvolver.h"
#include "cabinet/VoicingFilters.h"
#include "cabinet/Cabinet.h"
#include "dsp/Decibels.h"
#include "dsp/InstructionSets.h"
#include "preamp/HalfBandOversampler.h"
#include "preamp/PreampChain.h"
#include "reverb/StereoReverb.h"
#include "tonestack/ToneStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

namespace
{
using namespace ProcessorRun;
using Block = juce::dsp::AudioBlock<float>;
using Process = std::function<void (Block)>;

// Our stage and the framework's, ready to process blocks of the configuration's size. The
// oversampled stages get blocks `rateFactor` times as long.
struct Contenders
{
    // Both work in place on the block they are given. The lambdas stored here hold a shared_ptr to
    // their stage, so the stages live as long as the callables do and a Contenders can be returned
    // by value.
    Process ours, framework;
    // timeBoth multiplies the block size by this, and main picks the four times longer input when
    // it is not 1. The preamp chain is the row that sets it; the others keep 1.
    int rateFactor = 1;
};

// Everything a row needs to decide whether it plays and to build its two contenders. main makes a
// new one for each rate, configuration and block size.
struct Setting
{
    // A reference, so the configuration has to outlive the setting; main binds it to the element
    // of configs() it is looping over.
    const Config& config;
    AmpChain::Params params;
    juce::dsp::ProcessSpec spec;
};

// One row of the comparison. The two members below are plain function pointers, so the lambdas
// given for them cannot capture; whatever they need has to come in through the Setting or the
// directory.
struct Stage
{
    // Also the key under which main keeps the best share, so two rows must not have the same name.
    // The tables print it in a column of 48 characters.
    const char* name;       // what the engine calls it
    const char* framework;  // what stands in its place
    // Asked before make, so a stage that is idle in a configuration is neither built nor timed.
    bool (*plays) (const Setting&);
    // Does all the slow work, such as allocating, designing filters and loading files, so that the
    // timed passes contain processing alone.
    Contenders (*make) (const Setting&, const juce::File& tmpDir);
};

// Builds a stage and prepares it in one step, for types whose prepare takes the ProcessSpec by
// itself. VoicingFilters, which wants the rate, and PostCabinetEq, which wants its settings too,
// are therefore built by hand in their rows.
template <typename T, typename... Args>
std::shared_ptr<T> prepared (const juce::dsp::ProcessSpec& spec, Args&&... args)
{
    auto stage = std::make_shared<T> (std::forward<Args> (args)...);
    stage->prepare (spec);
    return stage;
}

// Until both convolvers play the whole response and the crossfade is over.
template <typename Convolver>
void loadResponse (Convolver& convolver, const juce::File& file, const juce::dsp::ProcessSpec& spec)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> ir ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);

    // Both convolvers are given the same three options. If trimming or normalising differed, they
    // would play responses of different length or level and the timings would not compare the same
    // job.
    convolver.loadImpulseResponse (std::move (ir), spec.sampleRate, juce::dsp::Convolution::Stereo::yes,
                                   juce::dsp::Convolution::Trim::yes, juce::dsp::Convolution::Normalise::yes);
    juce::AudioBuffer<float> block (2, (int) spec.maximumBlockSize);
    // Feeds one block of silence. The framework's convolver prepares a response on a background
    // thread and takes it over during process, so waiting without processing would never see it
    // arrive.
    auto play = [&]
    {
        block.clear();
        Block b (block);
        convolver.process (juce::dsp::ProcessContextReplacing<float> (b));
    };
    // Sleeping 1 ms between blocks leaves the loader time to work. The count bounds the wait to
    // 30000 rounds, at least 30 seconds, so a response that never arrives cannot hang the run.
    for (int waited = 0; convolver.getCurrentIRSize() == 0 && waited < 30000; ++waited)
    {
        play();
        juce::Thread::sleep (1);
    }
    // A quarter of a second more of silence, rounded up to whole blocks: at 48000 Hz that is 12000
    // frames, so 94 blocks of 128.
    for (int done = 0; done < (int) (0.25 * spec.sampleRate); done += (int) spec.maximumBlockSize)
        play();
}

const std::vector<Stage>& stages()
{
    // Built on the first call and kept for the whole run. Its order is the order of the rows in
    // both printed tables. The convolver row plays when irSeconds is above zero and the voicing
    // row when it is exactly zero, so a configuration times one cabinet or the other, not both.
    static const std::vector<Stage> list {
        { "convolver (cabinet/PartitionedConvolver)", "dsp::Convolution, NonUniform 2048",
          [] (const Setting& s) { return s.config.irSeconds > 0.0; },
          [] (const Setting& s, const juce::File& tmpDir)
          {
              // One file serves both contenders, made for the configuration's length and rate.
              const auto file = impulseResponseFile (tmpDir, s.config.irSeconds, s.spec.sampleRate);
              auto ours = prepared<PartitionedConvolver> (s.spec);
              // NonUniform takes the size of the head partition; the later part of the response is
              // processed in larger partitions. The row's label repeats the 2048, so change the
              // two together.
              auto framework = std::make_shared<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 2048 });
              framework->prepare (s.spec);
              // Both loads finish here, before the contenders are returned, so that no pass times
              // a convolver that is still waiting for its response or fading it in.
              loadResponse (*ours, file, s.spec);
              loadResponse (*framework, file, s.spec);
              return Contenders { [ours] (Block b) { ours->process (juce::dsp::ProcessContextReplacing<float> (b)); },
                                  [framework] (Block b) { framework->process (juce::dsp::ProcessContextReplacing<float> (b)); } };
          } },
        { "reverb (reverb/StereoReverb)", "dsp::Reverb",
          [] (const Setting& s) { return s.params.reverb.active; },
          [] (const Setting& s, const juce::File&)
          {
              // Both reverbs take this same struct, so one copy of the settings drives the two.
              // Fields not set here, such as the freeze mode, keep the framework's defaults.
              juce::Reverb::Parameters settings;
              settings.roomSize = s.params.reverb.roomSize;
              settings.damping = s.params.reverb.damping;
              settings.wetLevel = s.params.reverb.wetLevel;
              settings.dryLevel = s.params.reverb.dryLevel;
              settings.width = 1.0f;
              auto ours = prepared<StereoReverb> (s.spec);
              auto framework = prepared<juce::dsp::Reverb> (s.spec);
              ours->setParameters (settings);
              framework->setParameters (settings);
              return Contenders { [ours] (Block b) { ours->process (b); },
                                  [framework] (Block b) { framework->process (juce::dsp::ProcessContextReplacing<float> (b)); } };
          } },
        { "oversampler (preamp/HalfBandOversampler)", "dsp::Oversampling, 2 half-band FIR stages",
          [] (const Setting&) { return true; },
          [] (const Setting& s, const juce::File&)
          {
              // The arguments are the channel count and the longest block at the base rate, not
              // the oversampled one.
              auto ours = std::make_shared<HalfBandOversampler> ((size_t) 2, (size_t) s.spec.maximumBlockSize);
              using Oversampling = juce::dsp::Oversampling<float>;
              // The second argument is an exponent: 2 means two doubling stages, 2^2 = 4 times the
              // rate. The last two ask for the maximum quality filters and for no padding of the
              // latency to a whole number of samples.
              auto framework = std::make_shared<Oversampling> (2, 2, Oversampling::filterHalfBandFIREquiripple, true, false);
              // Allocates the oversampled buffers, which has to happen before the first
              // processSamplesUp.
              framework->initProcessing (s.spec.maximumBlockSize);
              // The order matters: going down reads the oversampled samples that going up left
              // inside the object and writes the result back over the block. Nothing runs in
              // between, so the figure is resampling alone.
              return Contenders { [ours] (Block b) { ours->processSamplesUp (b); ours->processSamplesDown (b); },
                                  [framework] (Block b) { framework->processSamplesUp (b); framework->processSamplesDown (b); } };
          } },
        { "preamp chain (preamp/PreampChain)", "ProcessorChain of Gain, StateVariableTPTFilter, WaveShaper",
          [] (const Setting&) { return true; },
          [] (const Setting& s, const juce::File&)
          {
              // A copy, because this stage runs on the oversampled signal while the setting stays
              // at the base rate. With a factor of 4, 48000 Hz and blocks of 128 become 192000 Hz
              // and blocks of 512.
              auto spec = s.spec;
              spec.sampleRate *= (double) HalfBandOversampler::factor;
              spec.maximumBlockSize *= (juce::uint32) HalfBandOversampler::factor;
              auto ours = std::make_shared<PreampChain>();
              ours->prepare (spec);
              ours->setGainDecibels (s.params.preamp.gainDb);
              // The same static set-up that PreampBench applies to its chain. It follows prepare,
              // which has given the chain its oversampled rate.
              Preamp::configureFilters (*ours);
              auto framework = std::make_shared<framework_stages::ReferencePreamp>();
              framework_stages::setUp (*framework, spec, s.params.preamp.gainDb);
              // The third member tells timeBoth to cut blocks as long as the enlarged spec above
              // allows.
              return Contenders { [ours] (Block b) { ours->process (b); },
                                  [framework] (Block b) { framework->process (juce::dsp::ProcessContextReplacing<float> (b)); },
                                  (int) HalfBandOversampler::factor };
          } },
        { "cabinet voicing (cabinet/VoicingFilters)", "ProcessorChain of StateVariableTPTFilter, IIR::Filter",
          [] (const Setting& s) { return s.config.irSeconds == 0.0; },
          [] (const Setting& s, const juce::File&)
          {
              // Clamped because the row indexes the table below: a choice past the built-in
              // voicings gets the last one and a negative one the first. Both contenders use the
              // clamped row, so they are always voiced alike.
              const int row = juce::jlimit (0, CabinetVoicings::numBuiltIn - 1, s.params.cabinet.choice);
              auto ours = std::make_shared<VoicingFilters>();
              ours->prepare (s.spec.sampleRate);
              Cabinet::designVoicing (*ours, row, s.spec.sampleRate);
              auto framework = prepared<framework_stages::ReferenceCabinet> (s.spec);
              framework_stages::voice (*framework, CabinetVoicings::table[(size_t) row], s.spec.sampleRate);
              return Contenders { [ours] (Block b) { ours->process (b); },
                                  [framework] (Block b) { framework->process (juce::dsp::ProcessContextReplacing<float> (b)); } };
          } },
        { "tone stack biquads (dsp/StereoFilters)", "IIRFilter per band and channel",
          [] (const Setting&) { return true; },
          [] (const Setting& s, const juce::File&)
          {
              auto ours = prepared<ToneStack> (s.spec);
              ours->setParameters (s.params.toneStack);
              const auto& t = s.params.toneStack;
              const double rate = s.spec.sampleRate;
              // The framework's filters are designed from the same frequencies and gains as ours,
              // with the Q constants of ToneStack itself, so a change there carries over here. The
              // gains are linear factors, as these functions expect, not decibels.
              const std::array<juce::IIRCoefficients, 4> bands {
                  juce::IIRCoefficients::makeLowShelf (rate, t.bass.frequencyHz, ToneStack::bassQ, t.bass.gain),
                  juce::IIRCoefficients::makePeakFilter (rate, t.mid.frequencyHz, ToneStack::midQ, t.mid.gain),
                  juce::IIRCoefficients::makeHighShelf (rate, t.treble.frequencyHz, ToneStack::trebleQ, t.treble.gain),
                  juce::IIRCoefficients::makeHighShelf (rate, t.presence.frequencyHz, ToneStack::presenceQ, t.presence.gain)
              };
              // Indexed by channel, then band: 2 x 4 filters. Each IIRFilter carries the memory of
              // its own past samples, so one filter cannot serve two channels or two bands.
              auto framework = std::make_shared<std::array<std::array<juce::IIRFilter, 4>, 2>>();
              for (auto& channel : *framework)
                  for (size_t b = 0; b < bands.size(); ++b)
                      channel[b].setCoefficients (bands[b]);
              return Contenders { [ours] (Block b) { ours->process (b); },
                                  [framework] (Block b)
                                  {
                                      // The bands run in series, each rewriting the channel for
                                      // the next. The limit of two keeps a wider block from
                                      // indexing past the two sets of filters.
                                      for (size_t ch = 0; ch < juce::jmin ((size_t) 2, b.getNumChannels()); ++ch)
                                          for (auto& f : (*framework)[ch])
                                              f.processSamples (b.getChannelPointer (ch), (int) b.getNumSamples());
                                  } };
          } },
        { "equaliser biquads (dsp/StereoFilters)", "IIRFilter per band and channel",
          [] (const Setting& s)
          {
              // One band away from flat is enough for the row to play. The absolute value makes a
              // cut count like a boost.
              for (float g : s.params.eq.gainsDb)
                  if (std::abs (g) > PostCabinetEq::flatWithinDb)
                      return true;
              return false;
          },
          [] (const Setting& s, const juce::File&)
          {
              auto ours = std::make_shared<PostCabinetEq>();
              ours->prepare (s.spec, s.params.eq);
              auto framework = std::make_shared<std::array<std::array<juce::IIRFilter, PostCabinetEq::numBands>, 2>>();
              // The highest centre frequency allowed at this rate. A band whose nominal centre
              // lies above it is designed at the limit instead, through the jmin below.
              const float limit = PostCabinetEq::highestCentreShareOfRate * (float) s.spec.sampleRate;
              // As in the tone stack, each channel and band has its own filter. The settings are
              // in decibels and makePeakFilter wants a linear factor, hence the conversion: +6 dB
              // is about 2.0.
              for (auto& channel : *framework)
                  for (size_t b = 0; b < channel.size(); ++b)
                      channel[b].setCoefficients (juce::IIRCoefficients::makePeakFilter (
                          s.spec.sampleRate, juce::jmin (limit, PostCabinetEq::centreFrequencies[b]), PostCabinetEq::bandQ,
                          Decibels::toGain (s.params.eq.gainsDb[b])));
              return Contenders { [ours] (Block b) { ours->process (b); },
                                  [framework] (Block b)
                                  {
                                      // All bands run here, flat ones included, one after another
                                      // on each channel.
                                      for (size_t ch = 0; ch < juce::jmin ((size_t) 2, b.getNumChannels()); ++ch)
                                          for (auto& f : (*framework)[ch])
                                              f.processSamples (b.getChannelPointer (ch), (int) b.getNumSamples());
                                  } };
          } },
        { "chorus (pedals/chorus)", "dsp::Chorus",
          [] (const Setting& s) { return s.params.pedals.chorusOn; },
          [] (const Setting& s, const juce::File&)
          {
              // Both pedals accept the engine's own settings struct, so no translation stands
              // between the configuration and either contender. The delay row below works the same
              // way.
              auto ours = prepared<ChorusPedal> (s.spec);
              auto framework = prepared<framework_stages::FrameworkChorus> (s.spec);
              ours->setParameters (s.params.pedals.chorus);
              framework->setParameters (s.params.pedals.chorus);
              return Contenders { [ours] (Block b) { ours->process (b); }, [framework] (Block b) { framework->process (b); } };
          } },
        { "delay (pedals/delay)", "two dsp::DelayLine",
          [] (const Setting& s) { return s.params.pedals.delayOn; },
          [] (const Setting& s, const juce::File&)
          {
              auto ours = prepared<DelayPedal> (s.spec);
              auto framework = prepared<framework_stages::FrameworkDelay> (s.spec);
              ours->setParameters (s.params.pedals.delay);
              framework->setParameters (s.params.pedals.delay);
              return Contenders { [ours] (Block b) { ours->process (b); }, [framework] (Block b) { framework->process (b); } };
          } },
    };
    return list;
}

// The setting of a configuration: its knobs through the parameter mapping, as the processor
// hands them to the chain.
AmpChain::Params paramsOf (const Config& config, double rate, int blockSize)
{
    // A whole processor is built just to be asked for its parameters and goes away on return; the
    // result is a value that does not depend on it.
    VirtualAmplifierProcessor p;
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    config.apply (p);
    ParameterValues values;
    // The position in the specs table is cast to ParamIndex, so the table and the enum have to
    // stay in the same order. The raw value is an atomic float, which is why it is read with load.
    for (size_t i = 0; i < ParameterTable::specs().size(); ++i)
        values.set ((ParamIndex) i, p.parameterState.getRawParameterValue (ParameterTable::specs()[i].id)->load());
    return ParameterMapping::map (values);
}

// Best seconds per pass over `input` of ours and the framework's, in alternate passes.
std::pair<double, double> timeBoth (Contenders& c, const juce::AudioBuffer<float>& input, int blockSize, int repeats)
{
    // The length of one block at the stage's own rate: a base block of 128 becomes 512 for a stage
    // with a rateFactor of 4.
    const int size = blockSize * c.rateFactor;
    // Allocated once, outside the passes, so that no allocation is timed.
    juce::AudioBuffer<float> block (2, size);
    // Runs one contender over the input and returns the elapsed seconds. State is not reset
    // between passes, so each carries on from where the previous one ended.
    auto pass = [&] (Process& process)
    {
        const double start = BlockTiming::seconds();
        // Whole blocks only: of 1000 samples in blocks of 128 it plays 7, or 896 samples, and
        // leaves the last 104 out. main counts its frames by the same rule, so the two must change
        // together.
        for (int position = 0; position + size <= input.getNumSamples(); position += size)
        {
            // The stages overwrite the block, so it is filled afresh each time. The copy is timed
            // as well, but equally for both contenders, so it drops out of framework - ours.
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, position, size);
            process (Block (block));
        }
        return BlockTiming::seconds() - start;
    };

    pass (c.ours); // warm-up
    pass (c.framework);
    // Larger than any real pass, so the first one replaces it. With repeats below 1 it would be
    // returned as it is; main rules that out.
    double ours = 1.0e30, framework = 1.0e30;
    // Alternating exposes both contenders to the same slow changes of the machine, such as its
    // clock speed. Taking the smallest time discards passes that were interrupted.
    for (int r = 0; r < repeats; ++r)
    {
        ours = juce::jmin (ours, pass (c.ours));
        framework = juce::jmin (framework, pass (c.framework));
    }
    return { ours, framework };
}
} // namespace

// For every rate, configuration and block size, the whole processor is timed first and then each
// stage that plays, and a row is printed at once. Returns 2 when the options cannot be parsed and
// 0 otherwise; the figures do not affect the exit code.
int main (int argc, char** argv)
{
    // Sets up the framework's message thread, which the processors built in run and paramsOf rely
    // on. Declared first so that it is torn down last.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Decaying filters and reverb tails reach denormal numbers, which many processors handle far
    // more slowly. Flushing them to zero on this thread keeps that out of the figures.
    juce::ScopedNoDenormals noDenormals;

    BenchOptions::Options options { { "--input", "" }, { "--seconds", "4" }, { "--configs", "" },
                                    { "--rates", "44100,48000,96000" }, { "--blocks", "32,64,128,512" }, { "--repeat", "3" } };
    if (! BenchOptions::parse (argc, argv, options))
        return 2;

    const juce::File inputFile = options["--input"].isEmpty() ? juce::File() : juce::File (options["--input"]);
    const double seconds = options["--seconds"].getDoubleValue();
    // Text that is not a number reads as 0, and timeBoth needs at least one pass.
    const int repeats = juce::jmax (1, options["--repeat"].getIntValue());
    // A name that does not exist yet, so runs do not share response files and the deletion at the
    // end removes this run's directory alone.
    const juce::File tmpDir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("brontal-framework-bench", {});
    tmpDir.createDirectory();

    std::printf ("Kernels: %s build. Input: %s. Best of %d passes of %.1f s each.\n",
                 InstructionSets::name (InstructionSets::active()),
                 inputFile == juce::File() ? "synthetic plucks" : inputFile.getFullPathName().toRawUTF8(), repeats, seconds);
    std::printf ("ns per stereo frame. chain: the whole processor as it is (brontal-bench's figure). ours, framework:\n"
                 "the stage alone and the same job built from the framework's classes, alone, in alternate passes, with\n"
                 "the configuration's settings, rate and block, on its input (the oversampled stage: at 4x, in 4x blocks).\n"
                 "with framework: COMPUTED as chain - ours + framework (the engine cannot swap a stage in place).\n"
                 "buys: (framework - ours) / (chain with framework), the share of that chain's time ours saves.\n\n");
    std::printf ("%-11s %6s %5s  %-48s %8s %8s %9s %14s %7s\n", "config", "rate", "block", "stage", "chain", "ours",
                 "framework", "with framework", "buys");

    // Over all rows: the largest share each stage buys anywhere.
    std::map<juce::String, std::pair<double, juce::String>> best;

    // An empty option gives an empty list, which the loop below takes as every configuration.
    // Names must match exactly; the tokens are not trimmed, so a space after a comma belongs to
    // the name.
    const auto wanted = juce::StringArray::fromTokens (options["--configs"], ",", {});
    for (double rate : BenchOptions::parseList (options["--rates"]))
    {
        const auto input = loadInput (inputFile, rate);
        // The oversampled stage reads four times as many samples: the input repeated.
        juce::AudioBuffer<float> longInput (2, input.getNumSamples() * 4);
        // Copy k starts at k times the input's length, so the four lie end to end without a gap.
        for (int k = 0; k < 4; ++k)
            for (int ch = 0; ch < 2; ++ch)
                longInput.copyFrom (ch, k * input.getNumSamples(), input, ch, 0, input.getNumSamples());

        for (const auto& config : configs())
        {
            if (! wanted.isEmpty() && ! wanted.contains (config.name))
                continue;
            for (double blockValue : BenchOptions::parseList (options["--blocks"]))
            {
                const int blockSize = (int) blockValue;
                const auto chain = run (config, rate, blockSize, input, seconds, repeats, tmpDir);
                const double chainNs = chain.nanosecondsPerFrame (rate);
                // The spec has two channels, like the buffers that timeBoth plays through the
                // stages.
                const Setting setting { config, paramsOf (config, rate, blockSize), { rate, (juce::uint32) blockSize, 2 } };

                for (const auto& stage : stages())
                {
                    if (! stage.plays (setting))
                        continue;
                    // Built anew for every row, so no stage carries state or settings over from
                    // another configuration or block size.
                    auto contenders = stage.make (setting, tmpDir);
                    const auto& signal = contenders.rateFactor == 1 ? input : longInput;
                    const auto [oursSeconds, frameworkSeconds] = timeBoth (contenders, signal, blockSize, repeats);
                    // Counts frames at the base rate, so that an oversampled stage can be set
                    // against the chain's figure. For 192000 input frames and blocks of 128, the
                    // long input has 768000 samples, or 1500 blocks of 512, and 1500 x 128 gives
                    // 192000 again.
                    const double frames = (double) (signal.getNumSamples() / (blockSize * contenders.rateFactor)
                                                    * blockSize);
                    const double oursNs = 1.0e9 * oursSeconds / frames, frameworkNs = 1.0e9 * frameworkSeconds / frames;
                    // With a chain of 100 ns, ours at 20 and the framework's at 35, the chain
                    // would take 115 ns, and ours buys 15 / 115 = 13 %. A negative share means
                    // that the framework's stage was faster.
                    const double withFramework = chainNs - oursNs + frameworkNs;
                    const double buys = (frameworkNs - oursNs) / withFramework;
                    std::printf ("%-11s %6d %5d  %-48s %8.1f %8.1f %9.1f %14.1f %6.1f%%\n", config.name, (int) rate,
                                 blockSize, stage.name, chainNs, oursNs, frameworkNs, withFramework, 100.0 * buys);
                    // Shows each row as soon as it is measured, even when the output goes to a
                    // file or a pipe.
                    std::fflush (stdout);

                    auto& b = best[stage.name];
                    // A new entry starts as zero with an empty label. Testing the label lets the
                    // first row in even if its share is negative, so a stage that never wins still
                    // reports its true best.
                    if (b.second.isEmpty() || buys > b.first)
                        b = { buys, juce::String (config.name) + " " + juce::String ((int) rate) + "/" + juce::String (blockSize) };
                }
            }
        }
    }

    std::printf ("\nThe most each buys in any row above (kept at 5 %% or more):\n");
    // Walks the stages rather than the map, which would sort them by name. The count check skips a
    // stage that played in no row, for which operator[] would otherwise insert an empty entry.
    for (const auto& stage : stages())
        if (best.count (stage.name) != 0)
            std::printf ("  %-48s %6.1f%%  (%s)\n", stage.name, 100.0 * best[stage.name].first,
                         best[stage.name].second.toRawUTF8());

    tmpDir.deleteRecursively();
    return 0;
}
