// The convolver on the audio thread: no allocation, no lock, whatever arrives and however fast;
// unusable responses never break it.
#include "ConvolverSupport.h"

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace convolver_test;
using namespace testing_support;

namespace
{
using Convolution = juce::dsp::Convolution;

// Plays blocks in place through PartitionedConvolver while responses are loaded and the state is
// reset. The first test does this inside watchThread, whose counts of allocations and lock waits
// must be zero, so its buffers and expected lengths are made beforehand. The second loads empty,
// silent, six-channel and wrongly rated responses and asks for finite output. A load is taken
// either while blocks play or at once by the next prepare(), and the tests use both ways.
void processBlock (PartitionedConvolver& convolver, juce::AudioBuffer<float>& block)
{
    juce::dsp::AudioBlock<float> b (block);
    convolver.process (juce::dsp::ProcessContextReplacing<float> (b));
}
} // namespace

TEST (ConvolverRealTime, PlayingHandingOverAndResettingNeitherAllocateNorWait)
{
    const double rate = 48000.0;
    const juce::dsp::ProcessSpec spec { rate, 64, 2 };

    // Made here, moved in from the watched thread. More loads in a row than the queue holds:
    // the ones replaced come back in their buffers, to be freed here.
    auto response = [rate] (int i) { return testResponse (1 + i % 2, 2000 + 3000 * i, rate, (unsigned) i); };
    // Every third response, from 0 on, is at 44.1 kHz and needs resampling; the newest, 13, is
    // stereo, 41000 samples long and already at the playing rate.
    auto responseRate = [rate] (int i) { return i % 3 == 0 ? 44100.0 : rate; };
    std::vector<juce::AudioBuffer<float>> responses;
    for (int i = 0; i < 14; ++i)
        responses.push_back (response (i));
    const int newest = (int) responses.size() - 1;

    // The length the newest response plays at, taken at once by prepare().
    auto lengthOf = [&] (int i)
    {
        PartitionedConvolver alone;
        alone.prepare (spec);
        alone.loadImpulseResponse (response (i), responseRate (i), Convolution::Stereo::yes, Convolution::Trim::yes,
                                   Convolution::Normalise::yes);
        alone.prepare (spec);
        return alone.getCurrentIRSize();
    };
    // Worked out before the watch starts, because building and loading these convolvers allocates.
    const int firstLength = lengthOf (0), newestLength = lengthOf (newest);

    PartitionedConvolver convolver;
    convolver.prepare (spec);
    const auto input = testSignal (64, rate);
    juce::AudioBuffer<float> block (2, 64);
    bool allTaken = true;

    const auto activity = watchThread ([&]
    {
        auto play = [&]
        {
            // The second argument keeps the memory block already has, so refilling it adds no
            // allocation to the count.
            block.makeCopyOf (input, true);
            processBlock (convolver, block);
        };
        auto playUntilLength = [&] (int length)
        {
            // Keeps playing, with 1 ms of sleep a pass, until the length turns up. The limit of
            // 20000 passes, some 20 seconds, makes a response that never arrives clear the flag
            // instead of hanging the test.
            for (int i = 0; i < 20000 && convolver.getCurrentIRSize() != length; ++i)
            {
                play();
                juce::Thread::sleep (1);
            }
            allTaken = allTaken && convolver.getCurrentIRSize() == length;
        };

        convolver.loadImpulseResponse (std::move (responses[0]), responseRate (0), Convolution::Stereo::yes,
                                       Convolution::Trim::yes, Convolution::Normalise::yes);
        playUntilLength (firstLength);

        for (int i = 1; i <= newest; ++i)
            convolver.loadImpulseResponse (std::move (responses[(size_t) i]), responseRate (i), Convolution::Stereo::yes,
                                           Convolution::Trim::yes, Convolution::Normalise::yes);
        // Resets in the middle of crossfades.
        for (int i = 0; i < 300; ++i)
        {
            play();
            if (i % 10 == 5)
                convolver.reset();
        }
        playUntilLength (newestLength);
        // 0.2 s is 9600 samples, or 150 blocks of 64.
        for (int i = 0; i < (int) (0.2 * rate) / 64; ++i)
            play();
    });

    EXPECT_EQ (activity.allocations, 0) << "largest " << activity.largestAllocation << " bytes";
    if (canCountLockWaits())
    {
        EXPECT_EQ (activity.lockWaits, 0);
    }
    EXPECT_TRUE (allTaken) << "the first and then the newest response play";
    // Were the two lengths equal, the second wait could end at once on the first response and say
    // nothing about the newest.
    EXPECT_NE (firstLength, newestLength);
    EXPECT_TRUE (allFinite (block));
}

TEST (ConvolverRealTime, UnusableResponsesNeverBreakIt)
{
    const double rate = 44100.0;
    struct Load { const char* what; juce::AudioBuffer<float> samples; double rate; };
    std::vector<Load> loads;
    loads.push_back ({ "no samples", juce::AudioBuffer<float> (2, 0), rate });
    loads.push_back ({ "no channels", juce::AudioBuffer<float> (0, 100), rate });
    loads.push_back ({ "silence", juce::AudioBuffer<float> (2, 5000), rate });
    loads.push_back ({ "six channels", testResponse (6, 3000, rate, 1), rate });
    for (double badRate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        loads.push_back ({ "a rate that cannot be", testResponse (2, 3000, rate, 2), badRate });
    // The sized constructor leaves samples uninitialised, so the silent entry has to be cleared.
    // It is found by its index, 2, which must follow if entries are added before it.
    loads[2].samples.clear();

    for (auto& load : loads)
    {
        SCOPED_TRACE (load.what);
        PartitionedConvolver convolver;
        convolver.prepare ({ rate, 256, 2 });
        convolver.loadImpulseResponse (std::move (load.samples), load.rate, Convolution::Stereo::yes,
                                       Convolution::Trim::yes, Convolution::Normalise::yes);
        convolver.prepare ({ rate, 256, 2 }); // takes the load at once

        // A load with nothing in it must still leave a size of at least one sample, and 5000
        // samples of silence must not be kept at full length.
        EXPECT_GE (convolver.getCurrentIRSize(), 1);
        EXPECT_LE (convolver.getCurrentIRSize(), 3000);
        auto block = testSignal (256, rate);
        // The block is not refilled, so each pass filters the last one's output, and a non-finite
        // sample goes back in instead of being overwritten by fresh input.
        for (int i = 0; i < 50; ++i)
            processBlock (convolver, block);
        EXPECT_TRUE (allFinite (block));
    }
}
