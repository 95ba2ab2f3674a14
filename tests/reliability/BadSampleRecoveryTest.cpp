// A broken sample from the interface or an upstream plug-in must not silence the rig.
#include "ReliabilitySupport.h"

using namespace testing_support;
using namespace reliability;

namespace
{
// Cast to int, the rate also serves as one second's worth of samples, so (int) rate / 2 is 24000
// samples.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// One configuration under test. makeProcessor runs apply after prepare, and customIr makes it load
// the response file as well.
struct Setup
{
    const char* name;
    std::function<void (VirtualAmplifierProcessor&)> apply;
    bool customIr = false;
};

const std::vector<Setup>& setups()
{
    static const std::vector<Setup> all {
        { "plain amp", [] (VirtualAmplifierProcessor&) {} },
        { "clean channel", [] (VirtualAmplifierProcessor& p) { setParam (p, ParamIDs::clean, 1.0f); } },
        { "delay at full feedback", enableDelay },
        { "reverb", enableReverb },
        { "chorus", enableChorus },
        { "every pedal, reverb and EQ", enableEverything },
        { "custom IR", [] (VirtualAmplifierProcessor&) {}, true },
    };
    return all;
}

// One kind of bad input. With wholeBlock false, play replaces only sample 17 of the first block,
// on both channels.
struct Fault
{
    const char* name;
    float value;
    bool wholeBlock;
};

// The large values are finite, so a check for NaN and infinity alone lets them through, yet
// squaring 1e30 already overflows a float.
const Fault faults[] {
    { "NaN block", std::numeric_limits<float>::quiet_NaN(), true },
    { "+Inf block", std::numeric_limits<float>::infinity(), true },
    { "-Inf block", -std::numeric_limits<float>::infinity(), true },
    { "1e30 block", 1.0e30f, true },
    { "-1e30 block", -1.0e30f, true },
    { "max float block", std::numeric_limits<float>::max(), true },
    { "one NaN sample", std::numeric_limits<float>::quiet_NaN(), false },
    { "one 1e30 sample", 1.0e30f, false },
};

std::unique_ptr<VirtualAmplifierProcessor> makeProcessor (const Setup& setup, const juce::File& ir)
{
    auto p = std::make_unique<VirtualAmplifierProcessor>();
    prepare (*p, rate, blockSize);
    setup.apply (*p);

    if (setup.customIr)
    {
        p->loadCustomImpulseResponse (ir);
        // The wait ends once a response longer than 100 samples is in use. A timeout is recorded
        // without stopping, since gtest's fatal macros need a function that returns void.
        if (! processUntilImpulseResponse (*p, blockSize, rate, [] (int size) { return size > 100; }))
            ADD_FAILURE() << "the convolver never took the response";
    }
    return p;
}

// Plays a guitar-like tone block by block; returns the output.
juce::AudioBuffer<float> play (VirtualAmplifierProcessor& p, int numSamples, int phase, const Fault* fault = nullptr)
{
    // The tone is generated from time zero and its first phase samples are dropped. A call with
    // phase 48000 therefore carries on where a 48000-sample call ended, and the fault is the only
    // break in the signal.
    auto buffer = sine (2, numSamples + phase, rate, 110.0, 0.3f);
    juce::AudioBuffer<float> out (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        out.copyFrom (ch, 0, buffer, ch, phase, numSamples);

    if (fault != nullptr)
    {
        // The fault covers indices 0 to 255, the first block handed to the processor, so
        // numSamples must be at least blockSize.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (fault->wholeBlock || i == 17)
                    out.setSample (ch, i, fault->value);
    }

    processInBlocks (p, out, blockSize);
    return out;
}
} // namespace

TEST (BadSamples, NormalInputSoundsAgainWithin100ms)
{
    const juce::TemporaryFile irFile (".wav");
    writeWav (irFile.getFile(), 2, 4800, rate, 24, cabinetTap);

    for (const auto& setup : setups())
    {
        for (const auto& fault : faults)
        {
            SCOPED_TRACE (std::string (setup.name) + ", " + fault.name);
            // Each pair of setup and fault gets a fresh processor, so nothing left by an earlier
            // fault can affect the result.
            auto p = makeProcessor (setup, irFile.getFile());

            const auto before = play (*p, (int) rate, 0);
            // The reference is measured over the second half of the second, after the onset has
            // settled, and separately for each setup because their loudness differs.
            const float reference = before.getRMSLevel (0, (int) rate / 2, (int) rate / 2);
            ASSERT_GT (reference, 1.0e-5f); // a normalised custom response plays quietly

            // The faulty block, then 400 ms of normal playing.
            const auto after = play (*p, (int) (0.4 * rate), (int) rate, &fault);
            // This includes the output of the faulty block itself, not just what follows it.
            ASSERT_TRUE (allFinite (after));

            // From 100 ms on the rig plays again at a sensible level, on both channels.
            const int from = (int) (0.1 * rate), window = (int) (0.1 * rate);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float level = after.getRMSLevel (ch, from, window);
                // The limits are 20 dB either side of the left channel's reference: 0.05 would
                // allow 0.005 to 0.5.
                EXPECT_GT (level, 0.1f * reference) << "channel " << ch;
                EXPECT_LT (level, 10.0f * reference) << "channel " << ch;
            }
            EXPECT_TRUE (std::isfinite (p->outputLevelLeft.load()));
            EXPECT_TRUE (std::isfinite (p->outputLevelRight.load()));
        }
    }
}

TEST (BadSamples, AFaultInsideAnOversizedHostBlockIsContained)
{
    // The host announces 128 samples and sends 1000 with a NaN in the fourth prepared-size piece.
    VirtualAmplifierProcessor p;
    prepare (p, rate, 128);
    enableDelay (p);
    juce::MidiBuffer midi;

    auto warmUp = sine (2, 24000, rate, 110.0, 0.3f);
    // Half a second of tone puts signal into the delay before the fault arrives.
    processInBlocks (p, warmUp, 128);

    auto big = sine (2, 1000, rate, 110.0, 0.3f);
    // Index 389 lies in the piece from 384 to 511, on the left channel only. The 1000 samples make
    // seven pieces of 128 and one of 104.
    big.setSample (0, 3 * 128 + 5, std::numeric_limits<float>::quiet_NaN());
    p.processBlock (big, midi);
    EXPECT_TRUE (allFinite (big));

    auto after = sine (2, 9600, rate, 110.0, 0.3f);
    processInBlocks (p, after, 1000);
    ASSERT_TRUE (allFinite (after));
    EXPECT_GT (after.getRMSLevel (0, 4800, 4800), 0.01f);
}

TEST (BadSamples, RecoveryNeitherAllocatesNorWaits)
{
    const juce::TemporaryFile irFile (".wav");
    writeWav (irFile.getFile(), 2, 4800, rate, 24, cabinetTap);
    auto p = makeProcessor ({ "everything", enableEverything, true }, irFile.getFile());
    // Playing first keeps any work done only on the first blocks out of the watched calls. The
    // buffers below are also built beforehand for that reason.
    play (*p, 4800, 0);

    // A NaN in the middle of the chain's input and a block that overflows inside it.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> poisoned (2, blockSize);
    poisoned.clear();
    poisoned.setSample (1, 9, std::numeric_limits<float>::quiet_NaN());
    juce::AudioBuffer<float> huge (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            huge.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * 999.0f);

    // The huge block comes straight after the NaN, so it meets a processor that has only just
    // recovered.
    const auto activity = watchThread ([&]
    {
        p->processBlock (poisoned, midi);
        p->processBlock (huge, midi);
    });
    EXPECT_EQ (activity.allocations, 0);
    // Where waits cannot be counted, only the allocation check applies.
    if (canCountLockWaits())
    {
        EXPECT_EQ (activity.lockWaits, 0);
    }
    EXPECT_TRUE (allFinite (poisoned));
    EXPECT_TRUE (allFinite (huge));
}
