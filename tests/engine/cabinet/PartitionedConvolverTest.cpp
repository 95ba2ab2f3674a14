// The cabinet's convolver against the framework's (zero latency, 2048-sample head, the flags
// the processor uses): the difference must stay 100 dB below the signal, before a response,
// through the crossfade to it and after.
#include "ConvolverSupport.h"

#include "cabinet/PartitionSchedule.h"

#include <gtest/gtest.h>

using namespace convolver_test;

namespace
{
// Feeds the same signal, cut into the same block sizes, to the framework's convolution and to
// PartitionedConvolver, and bounds the difference between their outputs. The parameterised test
// goes through one swap, from the pass-through to a response, over a table of rates, lengths,
// block sizes and channel counts. The other test chains two loads, a change of rate and a reset on
// one pair of convolvers. In both, each convolver has to have swapped the response in before the
// compared playing goes on, or their crossfades would not line up.
constexpr double maxErrorDb = -100.0;
constexpr double responseRate = 48000.0;

using Reference = juce::dsp::Convolution;
Reference makeReference() { return Reference { Reference::NonUniform { 2048 } }; }

struct Case
{
    double rate;
    double responseSeconds; // 0: a single sample
    int blockSize;          // 0: sizes vary from 1 to 4096
    int responseChannels = 2;
    int channels = 2;
};

std::string describe (const Case& c)
{
    // Builds names such as at48000_500ms_varyingBlocks_monoResponse. GoogleTest takes only
    // letters, digits and underscores here and refuses duplicates, so cases that differ in a new
    // field need that field in the name.
    auto name = "at" + std::to_string ((int) c.rate) + "_"
              + (c.responseSeconds == 0.0 ? std::string ("oneSample") : std::to_string ((int) (c.responseSeconds * 1000)) + "ms")
              + "_" + (c.blockSize == 0 ? std::string ("varyingBlocks") : "blocksOf" + std::to_string (c.blockSize));
    if (c.responseChannels == 1)
        name += "_monoResponse";
    if (c.channels == 1)
        name += "_monoSignal";
    return name;
}

std::string caseName (const testing::TestParamInfo<Case>& info) { return describe (info.param); }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Case; without it a failure would print the raw bytes.
void PrintTo (const Case& c, std::ostream* out) { *out << describe (c); }

class ConvolverEquivalence : public testing::TestWithParam<Case> {};
} // namespace

TEST_P (ConvolverEquivalence, MatchesTheFrameworkBeforeDuringAndAfterTheSwap)
{
    const auto c = GetParam();
    const int maxBlock = c.blockSize > 0 ? c.blockSize : 4096;
    const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) maxBlock, (juce::uint32) c.channels };
    // The length counts samples at the response's own rate, not the playing rate: 0.5 s is 24000
    // samples in every case, and 0 stands for a single sample.
    const int responseLength = c.responseSeconds == 0.0 ? 1 : (int) (c.responseSeconds * responseRate);
    const auto response = testResponse (c.responseChannels, responseLength, responseRate, 3);

    const int beforeEnd = (int) (0.05 * c.rate);
    // At 48 kHz with a 0.5 s response this is 2400 samples of pass-through and 36000 after the
    // load, so the signal runs a quarter of a second longer than the response.
    const int length = beforeEnd + (int) ((c.responseSeconds + 0.25) * c.rate);
    auto signal = testSignal (length, c.rate);
    // Drops to one channel for the mono cases; the last argument keeps the samples already there.
    signal.setSize (c.channels, length, true);
    auto expected = signal, actual = signal;

    auto reference = makeReference();
    PartitionedConvolver ours;
    reference.prepare (spec);
    ours.prepare (spec);
    EXPECT_EQ (ours.getCurrentIRSize(), reference.getCurrentIRSize());

    // One for each convolver, built from the same arguments and carried on through both play()
    // calls, so that the two get the same run of sizes.
    BlockSizes referenceSizes (c.blockSize, maxBlock), ourSizes (c.blockSize, maxBlock);
    play (reference, expected, 0, beforeEnd, referenceSizes);
    play (ours, actual, 0, beforeEnd, ourSizes);
    EXPECT_LT (errorDb (expected, actual, 0, beforeEnd), maxErrorDb) << "the pass-through before any response";

    auto load = [&] (auto& convolver)
    {
        // loadImpulseResponse takes its buffer by move, and the response is needed for both
        // convolvers.
        auto copy = response;
        convolver.loadImpulseResponse (std::move (copy), responseRate, Reference::Stereo::yes, Reference::Trim::yes,
                                       Reference::Normalise::yes);
    };
    const int passThroughSize = reference.getCurrentIRSize();
    load (reference);
    load (ours);

    if (responseLength == 1)
    {
        // No longer than the pass-through (the unit impulse resampled from 44.1 kHz): the swap
        // cannot be seen. prepare() takes the waiting response at once, in both.
        reference.prepare (spec);
        ours.prepare (spec);
    }
    else
    {
        // The framework goes first, and any size other than the pass-through's means its response
        // is in. The size it settles on is then the target for ours, so a response resampled or
        // trimmed to another length fails here, before any samples are compared.
        ASSERT_TRUE (swapIn (reference, c.channels, [passThroughSize] (int size) { return size != passThroughSize; }));
        const int size = reference.getCurrentIRSize();
        ASSERT_TRUE (swapIn (ours, c.channels, [size] (int s) { return s == size; }));
    }
    EXPECT_EQ (ours.getCurrentIRSize(), reference.getCurrentIRSize());

    play (reference, expected, beforeEnd, length, referenceSizes);
    play (ours, actual, beforeEnd, length, ourSizes);
    // The first 50 ms after the swap are judged apart, up to sample 4800 at 48 kHz, so that a
    // failure tells the fade from the steady response.
    const int fadeEnd = beforeEnd + (int) (0.05 * c.rate);
    EXPECT_LT (errorDb (expected, actual, beforeEnd, fadeEnd), maxErrorDb) << "the crossfade";
    EXPECT_LT (errorDb (expected, actual, fadeEnd, length), maxErrorDb) << "the response alone";
}

namespace
{
std::vector<Case> table()
{
    std::vector<Case> cases;
    // 36 stereo cases; the three added below bring in a mono response, a mono signal, and both
    // together.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double seconds : { 0.0, 0.5, 2.0 })
            for (int block : { 1, 32, 4096, 0 })
                cases.push_back ({ rate, seconds, block });

    cases.push_back ({ 48000.0, 0.5, 0, 1, 2 });
    cases.push_back ({ 44100.0, 0.5, 128, 2, 1 });
    cases.push_back ({ 96000.0, 0.5, 0, 1, 1 });
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, ConvolverEquivalence, testing::ValuesIn (table()), caseName);

TEST (ConvolverEquivalenceAcrossLoads, ANewResponseCrossfadesFromTheOldOneAndPrepareRebuildsAtTheNewRate)
{
    const double rate = 48000.0;
    const juce::dsp::ProcessSpec spec { rate, 512, 2 };
    auto reference = makeReference();
    PartitionedConvolver ours;
    reference.prepare (spec);
    ours.prepare (spec);

    const int length = (int) (2.0 * rate);
    auto signal = testSignal (length, rate);
    auto expected = signal, actual = signal;
    BlockSizes referenceSizes (0, 512), ourSizes (0, 512);

    const int quarter = length / 4;
    int position = 0;
    // A stereo response, then a longer mono one. The second fades from the first, not from the
    // pass-through, which is why the size to move away from is read again on each turn.
    for (const auto& [responseLength, responseChannels] : { std::pair { 9000, 2 }, std::pair { 20000, 1 } })
    {
        const auto response = testResponse (responseChannels, responseLength, responseRate, (unsigned) responseLength);
        const int before = reference.getCurrentIRSize();
        auto load = [&response] (auto& convolver)
        {
            auto copy = response;
            convolver.loadImpulseResponse (std::move (copy), responseRate, Reference::Stereo::yes, Reference::Trim::yes,
                                           Reference::Normalise::yes);
        };
        load (reference);
        load (ours);
        ASSERT_TRUE (swapIn (reference, 2, [before] (int size) { return size != before; }));
        const int size = reference.getCurrentIRSize();
        ASSERT_TRUE (swapIn (ours, 2, [size] (int s) { return s == size; }));

        play (reference, expected, position, position + quarter, referenceSizes);
        play (ours, actual, position, position + quarter, ourSizes);
        EXPECT_LT (errorDb (expected, actual, position, position + quarter), maxErrorDb) << responseLength;
        position += quarter;
    }

    // A new rate: the playing response is resampled again, at once.
    const juce::dsp::ProcessSpec faster { 2 * rate, 256, 2 };
    reference.prepare (faster);
    ours.prepare (faster);
    EXPECT_EQ (ours.getCurrentIRSize(), reference.getCurrentIRSize());
    BlockSizes fixedReference (256, 256), fixedOurs (256, 256);
    // Two quarters have been used, so this plays the remaining 48000 samples of the same signal;
    // only the rate they are taken to be at has changed.
    play (reference, expected, position, length, fixedReference);
    play (ours, actual, position, length, fixedOurs);
    EXPECT_LT (errorDb (expected, actual, position, length), maxErrorDb);

    // reset() clears the history in both.
    reference.reset();
    ours.reset();
    // Fresh input from sample 0: history that survived the reset in just one of the convolvers
    // would add its tail to that output alone.
    auto tailExpected = testSignal (4096, 2 * rate), tailActual = tailExpected;
    play (reference, tailExpected, 0, 4096, fixedReference);
    play (ours, tailActual, 0, 4096, fixedOurs);
    EXPECT_LT (errorDb (tailExpected, tailActual, 0, 4096), maxErrorDb);
}
