// The compressor, chorus and delay pedals on the audio thread: no allocation, whatever the settings
// and block lengths.
#include "PedalTestSupport.h"

#include "ThreadActivity.h"

using namespace pedal_testing;
using testing_support::countAllocations;

TEST (PedalVectorEquivalence, PlayingAllocatesNothing)
{
    const double rate = 48000.0;
    const juce::dsp::ProcessSpec spec { rate, 256, 2 };
    CompressorPedal compressor;
    ChorusPedal chorus;
    DelayPedal delay;
    compressor.prepare (spec);
    chorus.prepare (spec);
    delay.prepare (spec);

    auto buffer = guitarLike ((int) rate, rate);
    juce::dsp::AudioBlock<float> whole (buffer);

    const long allocations = countAllocations ([&]
    {
        int index = 0;
        for (size_t start = 0, n = 0; start < whole.getNumSamples(); start += n, ++index)
        {
            compressor.setParameters (compressorSettings[(size_t) index % compressorSettings.size()]);
            chorus.setParameters (chorusSettings[(size_t) index % chorusSettings.size()]);
            delay.setParameters (delaySettings[(size_t) index % delaySettings.size()]);

            // Blocks longer than prepared, and a mono one now and then.
            n = juce::jmin ((size_t) (index % 3 == 0 ? 700 : 200), whole.getNumSamples() - start);
            auto block = whole.getSubBlock (start, n).getSubsetChannelBlock (0, index % 4 == 3 ? 1 : 2);
            compressor.process (block);
            chorus.process (block);
            delay.process (block);
        }
    });

    EXPECT_EQ (allocations, 0);
}
