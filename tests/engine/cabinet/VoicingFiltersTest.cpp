// The cabinet's voicing filters against the framework's chain: the difference must stay 100 dB
// below the signal.
#include "FrameworkEquivalence.h"
#include "FrameworkStages.h"

using namespace stage_testing;
using namespace framework_stages;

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
                        if (start >= length / 2 && start - blockSize < length / 2)
                        {
                            voice (reference, CabinetVoicings::table[(size_t) next], rate);
                            Cabinet::designVoicing (ours, next, rate);
                        }

                        processSlice (reference, ours, expected, actual, start, juce::jmin (blockSize, length - start),
                                      blockIndex % 7 == 3 ? 1 : 2);
                    }

                    EXPECT_LT (errorDb (expected, actual), maxErrorDb)
                        << "rate " << rate << ", block " << blockSize << ", signal " << (int) kind << ", row " << row;
                }
}
