// The noise gate, the input sag and the input limiter, each built alone. Time constants and
// levels are typed out here, not read back from the stages.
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

TEST (InputStages, TimeConstantsAndLevels)
{
    struct Row { const char* what; float production, expected; };
    const Row rows[] {
        { "gate attack (s)",                  NoiseGate::attackSeconds,          0.005f },
        { "gate release (s)",                 NoiseGate::releaseSeconds,         0.15f },
        { "sag attack (s)",                   InputSag::attackSeconds,           0.01f },
        { "sag release (s)",                  InputSag::releaseSeconds,          0.05f },
        { "sag follows the gate above",       InputSag::followAbove,             0.01f },
        { "sag drop per unit of envelope",    InputSag::depth,                   0.5f },
        { "sag largest drop",                 InputSag::maximumDrop,             0.3f },
        { "limiter attack (s)",               InputLimiter::attackSeconds,       0.0006f },
        { "limiter fast release (s)",         InputLimiter::fastReleaseSeconds,  0.04f },
        { "limiter slow release (s)",         InputLimiter::slowReleaseSeconds,  0.18f },
        { "limiter fast release below",       InputLimiter::fastReleaseBelow,    0.55f },
        { "limiter gain fall (s)",            InputLimiter::gainFallSeconds,     0.0004f },
        { "limiter gain rise (s)",            InputLimiter::gainRiseSeconds,     0.02f },
        { "limiter knee below ceiling (dB)",  InputLimiter::kneeDb,              6.0f },
        { "limiter clip headroom",            InputLimiter::clipHeadroom,        0.15f },
        { "limiter clip steepness",           InputLimiter::clipSteepness,       0.85f },
    };

    for (const auto& r : rows)
        EXPECT_EQ (r.production, r.expected) << r.what;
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

TEST (InputSag, FollowsTheGateEnvelopeAndDropsAtMost30Percent)
{
    // One-sample blocks of 1.0: each block's output is the sag's gain after one step.
    InputSag sag;
    sag.prepare (specOf (rate, 1, 1));

    struct Step { float gateEnvelope; int blocks; double expectedGain; };
    const Step steps[] {
        { 0.01f,  1000, 1.0 },        // followed only above 0.01
        { 0.5f,    480, 0.8419699 },  // 10 ms attack: 1 - 0.5 * 0.5 * (1 - 1/e)
        { 0.0f,   2400, 0.9418640 },  // 50 ms release: that envelope times 1/e
        { 1.0f,  20000, 0.7 },        // 0.5 * 1.0 is more than the 30 % limit
        { 0.2f,  20000, 0.9 },
    };

    juce::AudioBuffer<float> one (1, 1);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << "gate envelope " << s.gateEnvelope);
        for (int b = 0; b < s.blocks; ++b)
        {
            one.setSample (0, 0, 1.0f);
            sag.process (juce::dsp::AudioBlock<float> (one), &s.gateEnvelope);
        }
        EXPECT_NEAR (one.getSample (0, 0), s.expectedGain, 1.0e-4);
        EXPECT_EQ (one.getSample (0, 0), sag.getGain());
    }

    // Without a sag the block is left exactly as it was.
    InputSag idle;
    idle.prepare (specOf (rate, 512, 2));
    auto input = sine (2, 512, rate, 440.0, 0.9f);
    auto buffer = input;
    const std::vector<float> quietGate (512, 0.01f);
    idle.process (juce::dsp::AudioBlock<float> (buffer), quietGate.data());
    EXPECT_TRUE (identical (buffer, input));
}

TEST (InputLimiter, SoftCeiling)
{
    InputLimiter limiter;
    limiter.prepare (specOf (rate, 256, 2));
    limiter.setParameters ({ gainToDb (0.5f) });
    ASSERT_NEAR (limiter.getCeiling(), 0.5f, 1.0e-6);

    // A sample of 2.0 at unity gain leaves at 0.5 + 0.075 tanh (2.55), both polarities.
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, 2.0f);
    buffer.setSample (1, 0, -2.0f);
    limiter.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5740910f, 1.0e-6);
    EXPECT_NEAR (buffer.getSample (1, 0), -0.5740910f, 1.0e-6);

    // Held loud, the output never exceeds the ceiling by more than 15 %.
    auto loud = sine (2, 48000, rate, 200.0, 4.0f);
    processInBlocks (limiter, loud, 256);
    EXPECT_LE (testing_support::peak (loud), 1.15f * 0.5f + 1.0e-6f);
}

namespace
{
// The input limiter written out step by step from its definition, with its figures typed here.
void referenceLimiter (juce::AudioBuffer<float>& buffer, float sampleRate, float thresholdDb)
{
    auto coefficient = [sampleRate] (float seconds) { return 1.0f - std::exp (-1.0f / (sampleRate * seconds)); };
    const float attack = coefficient (0.0006f), fastRelease = coefficient (0.04f), slowRelease = coefficient (0.18f);
    const float gainFall = coefficient (0.0004f), gainRise = coefficient (0.02f);
    const float h = std::pow (10.0f, thresholdDb / 20.0f), l = std::pow (10.0f, (thresholdDb - 6.0f) / 20.0f);

    float envelope = 0.0f, gain = 1.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));

        const float c = peak > envelope ? attack : (0.55f * envelope > peak ? fastRelease : slowRelease);
        envelope += (peak - envelope) * c;

        float target = 1.0f;
        if (envelope > l)
        {
            const float u = (envelope - l) / std::max (1.0e-6f, h - l);
            const float wanted = envelope >= h ? h : u * u * (h - envelope) + envelope;
            target = wanted / std::max (1.0e-6f, envelope);
        }
        gain += (target - gain) * (gain > target ? gainFall : gainRise);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float y = buffer.getSample (ch, i) * gain;
            const float m = std::abs (y);
            buffer.setSample (ch, i, m > h ? std::copysign (h + 0.15f * h * std::tanh (0.85f * (m - h) / std::max (1.0e-6f, h)), y)
                                           : y);
        }
    }
}
} // namespace

TEST (InputLimiter, EnvelopeAndGainFollowTheirTimeConstants)
{
    // Loud bursts, a drop of more than 5 dB (fast release) and a smaller one (slow release),
    // silence: every branch of the envelope and the gain runs.
    juce::AudioBuffer<float> input (2, (int) rate);
    const struct { int from; float level; } segments[] { { 0, 0.0f }, { 2400, 1.5f }, { 12000, 0.2f }, { 24000, 0.9f },
                                                         { 30000, 0.6f }, { 38000, 0.0f } };
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        float level = 0.0f;
        for (const auto& s : segments)
            if (i >= s.from)
                level = s.level;
        const auto x = level * (float) std::sin (juce::MathConstants<double>::twoPi * 196.0 * i / rate);
        input.setSample (0, i, x);
        input.setSample (1, i, 0.7f * x);
    }

    for (float thresholdDb : { -7.5f, -1.5f, -12.0f })
    {
        SCOPED_TRACE (testing::Message() << "threshold " << thresholdDb << " dB");
        auto expected = input, actual = input;
        referenceLimiter (expected, (float) rate, thresholdDb);

        InputLimiter limiter;
        limiter.prepare (specOf (rate, 256, 2));
        limiter.setParameters ({ thresholdDb });
        processInBlocks (limiter, actual, 256);

        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));
        EXPECT_LT (worst, 1.0e-5f);
    }
}
