// The audio thread neither allocates nor takes a lock, whatever the settings and however they move.
#include "ReliabilitySupport.h"

using namespace testing_support;
using namespace reliability;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// Adds up what the audio thread did over many blocks, so a test gets one verdict at the end and
// the names of the blocks at fault.
struct Tally
{
    long blocks = 0, allocations = 0, lockWaits = 0;
    std::vector<std::string> offenders;

    // `allocationAllowed` excuses allocations only. A wait for a lock counts in every block.
    void note (const std::string& what, const ThreadActivity& activity, bool allocationAllowed)
    {
        ++blocks;
        lockWaits += activity.lockWaits;
        if (! allocationAllowed)
            allocations += activity.allocations;
        // Only the first ten names are kept, to keep the report readable, while the totals go on
        // counting.
        if ((activity.allocations > 0 && ! allocationAllowed) || activity.lockWaits > 0)
            if (offenders.size() < 10)
                offenders.push_back (what);
    }

    // Nothing calls this automatically, so each test must end with it. The check on `blocks` stops
    // a test that played nothing from passing.
    void expectClean() const
    {
        EXPECT_GT (blocks, 0);
        EXPECT_EQ (allocations, 0);
        // Where lock waits cannot be counted, a zero would prove nothing, so the check is left
        // out.
        if (canCountLockWaits())
        {
            EXPECT_EQ (lockWaits, 0);
        }
        for (const auto& o : offenders)
            ADD_FAILURE() << "audio thread allocated or waited in: " << o;
    }
};

// Plays one block at a time and records what the thread did meanwhile. It keeps a reference to the
// processor, which must therefore outlive it.
class AudioThreadWatch
{
public:
    explicit AudioThreadWatch (VirtualAmplifierProcessor& p) : processor (p), input (sine (2, blockSize, rate, 147.0, 0.4f)) {}

    void block (const std::string& what)
    {
        // The cabinet is read before processing, so the block that first runs with a new one is
        // the block that is excused.
        const int cabinet = processor.getCabinetIndex();
        // processBlock overwrites its buffer, so each block starts from a fresh copy of the input.
        // Copying allocates, and therefore stays outside the watched call.
        juce::AudioBuffer<float> buffer (input);
        const auto activity = watchThread ([&] { processor.processBlock (buffer, midi); });
        // Only a change of cabinet may allocate (the new coefficient sets), in its own block.
        tally.note (what, activity, cabinet != lastCabinet);
        lastCabinet = cabinet;
        EXPECT_TRUE (allFinite (buffer)) << what;
    }

    Tally tally;

private:
    VirtualAmplifierProcessor& processor;
    juce::AudioBuffer<float> input;
    juce::MidiBuffer midi;
    // No cabinet has index -1, so the first block always counts as a change and may allocate.
    int lastCabinet = -1;
};

// Two blocks follow each change. The first meets the new value and the second must be free of
// allocations even after a change of cabinet. Setting the parameter happens outside the watched
// call.
void setAndPlay (VirtualAmplifierProcessor& p, AudioThreadWatch& watch, const ParameterSpec& spec, float value,
                 const char* label)
{
    setParam (p, spec.id, value);
    watch.block (std::string (spec.id) + " at " + label);
    watch.block (std::string (spec.id) + " at " + label + ", next block");
}
} // namespace

TEST (RealTimeSafety, EveryParameterAtMinimumDefaultAndMaximum)
{
    for (const bool everythingOn : { false, true })
    {
        SCOPED_TRACE (everythingOn ? "every pedal on" : "defaults");
        VirtualAmplifierProcessor p;
        prepare (p, rate, blockSize);
        if (everythingOn)
            enableEverything (p);

        AudioThreadWatch watch (p);
        watch.block ("first block");

        for (const auto& spec : ParameterTable::specs())
        {
            // The old value is put back after the three steps, so each parameter moves against the
            // same background. That makes seven blocks per parameter.
            const float original = getParam (p, spec.id);
            setAndPlay (p, watch, spec, spec.minimum, "minimum");
            setAndPlay (p, watch, spec, spec.defaultValue, "default");
            setAndPlay (p, watch, spec, spec.maximum, "maximum");
            setParam (p, spec.id, original);
            watch.block (std::string (spec.id) + " restored");
        }
        watch.tally.expectClean();
    }
}

TEST (RealTimeSafety, RandomAutomationBetweenBlocks)
{
    VirtualAmplifierProcessor p;
    prepare (p, rate, blockSize);
    enableEverything (p);
    AudioThreadWatch watch (p);
    juce::Random random (2024);

    for (int block = 0; block < 1500; ++block)
    {
        for (const auto& spec : ParameterTable::specs())
        {
            // Each parameter moves in about one block out of six, so several usually change
            // between two blocks.
            if (random.nextInt (6) != 0)
                continue;
            float value = spec.minimum + random.nextFloat() * (spec.maximum - spec.minimum);
            // Choices and switches take whole numbers only: a draw of 0.7 for a switch becomes 1.
            if (spec.kind != ParameterKind::floating)
                value = (float) juce::roundToInt (value);
            setParam (p, spec.id, value);
        }
        // The draws above may have switched the power off, so it is set again before each block.
        setParam (p, ParamIDs::power, 1.0f);
        if (block % 100 == 0)
            p.resetReverb();
        watch.block ("random block " + std::to_string (block));
    }
    watch.tally.expectClean();
}

TEST (RealTimeSafety, CustomImpulseResponseHandOverAndPlayback)
{
    const juce::TemporaryFile first (".wav"), second (".wav");
    // The two files differ in channels, length, rate and bit depth, and the second is not at the
    // processor's rate.
    writeWav (first.getFile(), 2, 2400, rate, 24, cabinetTap);
    writeWav (second.getFile(), 1, 9000, 44100.0, 16, cabinetTap);

    VirtualAmplifierProcessor p;
    prepare (p, rate, blockSize);
    AudioThreadWatch watch (p);

    // Each load is taken by the audio thread, built on the loader thread, swapped in and
    // crossfaded inside processing; none of that may allocate or wait on the audio thread.
    for (const auto* file : { &first, &second, &first })
    {
        p.loadCustomImpulseResponse (file->getFile());
        const int before = p.getCustomIrSize();
        const auto started = juce::Time::getMillisecondCounter();
        // The counter is unsigned, so the subtraction stays right when it wraps. Blocks must keep
        // running here, since the audio thread has to take the response itself.
        while (p.getCustomIrSize() == before && juce::Time::getMillisecondCounter() - started < 20000)
        {
            watch.block ("waiting for the response");
            juce::Thread::sleep (1);
        }
        EXPECT_NE (p.getCustomIrSize(), before);
        // Forty blocks are 5120 samples, about 107 ms of playback after the new size shows up.
        for (int i = 0; i < 40; ++i)
            watch.block ("crossfade and playback");
    }
    watch.tally.expectClean();
}
