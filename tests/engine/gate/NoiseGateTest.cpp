// The noise gate built alone. Time constants and levels are typed out here, not read back from
// the gate.
#include "StageTestSupport.h"

using namespace stage_testing;
using testing_support::sine;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, length);
    return b;
}

template <typename Stage>
void run (Stage& stage, juce::AudioBuffer<float> buffer, int blockSize = 512)
{
    processInBlocks (stage, buffer, blockSize);
}
} // namespace

TEST (NoiseGate, TimeConstants)
{
    EXPECT_EQ (NoiseGate::attackSeconds, 0.005f);
    EXPECT_EQ (NoiseGate::releaseSeconds, 0.15f);
}

TEST (NoiseGate, OpensAboveTheKnobsThreshold)
{
    // "gate" at -100 lets anything but digital silence through; at 0 the threshold is -48 dBFS.
    struct Row { float knobDb, amplitude; bool open; };
    const Row rows[] {
        { -100.0f, 1.0e-6f, true },
        {    0.0f, 0.0063f, true },   // -44 dBFS
        {    0.0f, 0.0025f, false },  // -52 dBFS
        {  -50.0f, 0.0003f, true },   // -70 dBFS against -74
        {  -50.0f, 0.0001f, false },  // -80 dBFS
        {  -50.0f, 0.0f,    false },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.knobDb << " dB gate, amplitude " << r.amplitude);
        NoiseGate gate;
        gate.prepare (specOf (rate, 512, 2));
        gate.setParameters (ParameterMapping::map (knobs ({ { ParamIndex::gate, r.knobDb } })).gate);
        run (gate, sine (2, 24000, rate, 1000.0, r.amplitude));
        if (r.open)
            EXPECT_GT (gate.getGain(), 0.99f);
        else
            EXPECT_LT (gate.getGain(), 0.01f);
    }
}

TEST (NoiseGate, StartsClosedAndOpensWithA5msAttack)
{
    NoiseGate gate;
    gate.prepare (specOf (rate, 240, 1));
    gate.setParameters ({ -74.0f });
    EXPECT_EQ (gate.getGain(), 0.0f);

    // 5 ms of a steady level: the gain has covered 1 - 1/e of the way.
    auto buffer = constant (1, 240, 0.5f);
    processInBlocks (gate, buffer, 240);
    EXPECT_NEAR (gate.getGain(), 1.0 - std::exp (-1.0), 0.002);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 239), 0.5f * gate.getGain());
}

TEST (NoiseGate, EnvelopeAndGainReleaseOver150ms)
{
    const int releaseSamples = (int) (0.15 * rate);

    // The envelope: silence after a steady level takes it down to 1/e of that level.
    NoiseGate gate;
    gate.prepare (specOf (rate, 512, 2));
    gate.setParameters ({ -100.0f });
    run (gate, constant (2, 48000, 0.5f));
    run (gate, constant (2, releaseSamples, 0.0f));
    EXPECT_NEAR (gate.getEnvelope(), 0.5 * std::exp (-1.0), 1.0e-3);

    // The gain: a threshold raised above a steady level closes it to 1/e in the same time.
    NoiseGate closing;
    closing.prepare (specOf (rate, 512, 2));
    closing.setParameters ({ -74.0f });
    run (closing, constant (2, 48000, 0.01f));
    ASSERT_GT (closing.getGain(), 0.999f);
    closing.setParameters ({ -20.0f });
    auto held = constant (2, releaseSamples, 0.01f);
    processInBlocks (closing, held, 512);
    EXPECT_NEAR (closing.getGain(), std::exp (-1.0), 2.0e-3);
    EXPECT_NEAR (held.getSample (1, releaseSamples - 1), 0.01 * std::exp (-1.0), 2.0e-5);
}

TEST (NoiseGate, OneGainForEveryChannel)
{
    // A loud left side keeps the gate open for a right side far below the threshold.
    NoiseGate gate;
    gate.prepare (specOf (rate, 512, 2));
    gate.setParameters ({ -48.0f });
    auto buffer = constant (2, 24000, 0.5f);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0e-5f, 24000);
    processInBlocks (gate, buffer, 512);
    EXPECT_NEAR (buffer.getSample (1, 23999), 1.0e-5f, 1.0e-8f);
}

TEST (NoiseGate, AtMinus100ClosesOnlyOnDigitalSilence)
{
    const juce::ScopedNoDenormals noDenormals; // as on the audio thread
    constexpr double lowRate = 22050.0;
    NoiseGate gate;
    gate.prepare (specOf (lowRate, 512, 2));
    gate.setParameters ({ -100.0f });
    run (gate, sine (2, 11025, lowRate, 1000.0, 1.0e-6f));
    ASSERT_GT (gate.getGain(), 0.99f);

    // The envelope decays towards zero; with denormals flushed it reaches exactly 0.
    run (gate, constant (2, (int) lowRate * 14, 0.0f));
    EXPECT_EQ (gate.getEnvelope(), 0.0f);
    EXPECT_LT (gate.getGain(), 0.01f);
}
