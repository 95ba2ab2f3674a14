// Message-thread writers hammering a running audio thread. Meant to run under ThreadSanitizer
// too, where any data race fails the run.
#include "ReliabilitySupport.h"

#include "VirtualAmplifierEditor.h"
#include "VirtualAmplifierPlugin.h"

#include <thread>

namespace juce
{
// JUCE's message pump; modal loops are compiled out, so runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace testing_support;
using namespace reliability;

namespace
{
// Runs a processor on a separate audio thread while the test thread changes parameters, responses,
// cabinets and state, opens editors, or reads the meters. AudioThread starts playing when
// constructed and counts its blocks, and the tests wait on that count so that their actions really
// overlap with processing. The thread has to be joined before its final counts are read and before
// the processor goes away.
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

void pumpMessages()
{
    // Stops once nothing is pending. The cap of 1000 keeps messages that post further messages
    // from holding the loop for ever.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// Plays blocks on its own thread, as a device callback would, until stopped.
class AudioThread
{
public:
    explicit AudioThread (VirtualAmplifierProcessor& p) : processor (p)
    {
        thread = std::thread ([this]
        {
            const auto input = sine (2, blockSize, rate, 110.0, 0.3f);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                // Processing overwrites the buffer, so the input is copied in again for each
                // block; `true` avoids reallocating it.
                buffer.makeCopyOf (input, true);
                processor.processBlock (buffer, midi);
                if (! allFinite (buffer))
                    nonFiniteBlocks.fetch_add (1);
                blocks.fetch_add (1);
            }
        });
    }

    // Joins even when a failed ASSERT leaves the test early; destroying a joinable std::thread
    // would end the process.
    ~AudioThread() { join(); }

    void join()
    {
        // Can be called again, as the destructor does after an explicit join: the second time the
        // thread is no longer joinable.
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void waitForBlocks (long count) const
    {
        // Counts from the current block, so it needs the thread to be running; after join() the
        // target would never be reached.
        const long target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    std::atomic<long> blocks { 0 }, nonFiniteBlocks { 0 };

private:
    VirtualAmplifierProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

TEST (Concurrency, MessageThreadWritersAgainstARunningAudioThread)
{
    const juce::TemporaryFile irA (".wav"), irB (".wav"), junk (".wav");
    writeWav (irA.getFile(), 2, 2400, rate, 24, cabinetTap);
    writeWav (irB.getFile(), 1, 4000, 44100.0, 16, cabinetTap);
    junk.getFile().replaceWithText ("RIFF but not really");

    VirtualAmplifierPlugin p; // the editor is opened and closed too
    prepare (p, rate, blockSize);
    enableEverything (p);

    juce::MemoryBlock savedState;
    p.getStateInformation (savedState);

    AudioThread audio (p);
    audio.waitForBlocks (4);

    juce::Random random (99);
    const auto& specs = ParameterTable::specs();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    int rounds = 0;

    // Continues until both 4 seconds and 60 rounds are reached, so a slow sanitizer build still
    // gets through enough actions.
    while (juce::Time::getMillisecondCounterHiRes() - started < 4000.0 || rounds < 60)
    {
        ++rounds;
        switch (random.nextInt (8))
        {
            case 0:
            case 1:
                for (int i = 0; i < 20; ++i)
                {
                    const auto& spec = specs[(size_t) random.nextInt ((int) specs.size())];
                    setParam (p, spec.id, spec.minimum + random.nextFloat() * (spec.maximum - spec.minimum));
                }
                // The random values may have switched the power off, which would leave the
                // remaining rounds with little to exercise.
                setParam (p, ParamIDs::power, 1.0f);
                break;
            case 2: p.resetReverb(); break;
            case 3:
            {
                const juce::File* files[] { &irA.getFile(), &irB.getFile(), &junk.getFile() };
                // The result is ignored because the junk file is expected to fail; what counts is
                // that audio goes on.
                p.loadCustomImpulseResponse (*files[random.nextInt (3)]);
                break;
            }
            // Gives -3 to 26, so negative indexes are tried too.
            case 4: p.setCabinetIndex (random.nextInt (30) - 3); break;
            case 5:
            {
                juce::MemoryBlock state;
                p.getStateInformation (state);
                p.setStateInformation (random.nextBool() ? state.getData() : savedState.getData(),
                                       (int) (random.nextBool() ? state.getSize() : savedState.getSize()));
                break;
            }
            case 6:
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                pumpMessages();
                // Keeps the editor open for at least two blocks, so that it overlaps with running
                // audio before it is destroyed.
                audio.waitForBlocks (2);
                editor.reset();
                break;
            }
            case 7: p.resetAllParameters(); setParam (p, ParamIDs::power, 1.0f); break;
        }
        pumpMessages();
        audio.waitForBlocks (1);
    }

    audio.join();
    // Each round waits for at least one block and four were played before the first, so the count
    // must exceed the rounds.
    EXPECT_GT (audio.blocks.load(), rounds);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
    EXPECT_TRUE (std::isfinite (p.outputLevelLeft.load()));
}

TEST (Concurrency, OutputLevelsAndCabinetAreReadSafelyWhileAudioRuns)
{
    // The editor's timer reads these at 30 Hz from the message thread.
    VirtualAmplifierProcessor p;
    prepare (p, rate, blockSize);
    AudioThread audio (p);

    float loudest = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        loudest = juce::jmax (loudest, p.outputLevelLeft.load(), p.outputLevelRight.load());
        // Changes the cabinet every 100 passes: 0 to 10 first, then 0 to 8 in the remaining nine
        // changes.
        if (i % 100 == 0)
            p.setCabinetIndex (i / 100 % 11);
        EXPECT_GE (p.getCabinetIndex(), 0);
        audio.waitForBlocks (1);
    }
    audio.join();
    // Proves that the meters were really written during the run, so the reads above were not of
    // untouched zeros.
    EXPECT_GT (loudest, 0.0f);
    EXPECT_TRUE (std::isfinite (loudest));
}
