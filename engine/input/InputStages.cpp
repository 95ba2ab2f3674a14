#include "InputStages.h"

#include "../dsp/KernelVersions.h"

#include <array>
#include <type_traits>

namespace
{
// How many frames the gate runs ahead of the sag, and ahead of the limiter.
constexpr size_t sagLag = 2;
constexpr size_t lead = 4;

// `channel (ch)` gives channel ch's samples, for ch < numChannels.
//
// Each frame passes the gate, then the sag, then the limiter, whose five envelopes are each a
// recursion from frame to frame; within one frame the stages wait on one another, a long chain
// for the processor to overlap with the next frames. So one step runs the gate on frame t, the
// sag on frame t - sagLag and the limiter on frame t - lead, each on what the stage before left
// in the block a few steps earlier: the chains of one step are independent. Each frame gets
// the same operations as when the three run one after another.
template <typename Channel>
forcedinline void runInputStages (NoiseGate& gate, InputSag& sag, InputLimiter& limiter, Channel&& channel,
                                  size_t numChannels, size_t numSamples) noexcept
{
    // On copies, so that their states stay in registers: stores to the samples could alias them.
    // The clip reads a copy of its own, whose address the out-of-line soft clip takes, so that
    // the limiter's envelope and gain are not kept in memory for it.
    auto g = gate;
    auto s = sag;
    auto l = limiter;
    const auto clipper = limiter;

    // The gate's envelope of the frames the sag has yet to take.
    float gateEnvelopes[4] {};
    static_assert (sagLag < 4);

    auto gateStep = [&] (size_t i)
    {
        float peak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (channel (ch)[i]));

        const float gateGain = g.nextGain (peak);
        gateEnvelopes[i % 4] = g.getEnvelope();
        for (size_t ch = 0; ch < numChannels; ++ch)
            channel (ch)[i] *= gateGain;
    };

    auto sagStep = [&] (size_t i)
    {
        const float sagGain = s.nextGain (gateEnvelopes[i % 4]);
        for (size_t ch = 0; ch < numChannels; ++ch)
            channel (ch)[i] *= sagGain;
    };

    // The input limiter on one frame: its gain from the frame's peak, then the soft clip.
    auto inputLimiter = [&] (size_t i)
    {
        float limiterPeak = 0.0f;
        for (size_t ch = 0; ch < numChannels; ++ch)
            limiterPeak = juce::jmax (limiterPeak, std::abs (channel (ch)[i]));

        const float limiterGain = l.nextGain (limiterPeak);
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& sample = channel (ch)[i];
            sample = clipper.clip (sample * limiterGain);
        }
    };

    // Step t: the gate on frame t, the sag on frame t - sagLag, the limiter on frame t - lead;
    // `all` when all three have a frame.
    auto step = [&] (size_t t, auto all)
    {
        if (all || t < numSamples)
            gateStep (t);
        if (all || (t >= sagLag && t - sagLag < numSamples))
            sagStep (t - sagLag);
        if (all || t >= lead)
            inputLimiter (t - lead);
    };

    const size_t numSteps = numSamples + lead;
    size_t t = 0;
    for (; t < juce::jmin (lead, numSamples); ++t)
        step (t, std::false_type {});
    for (; t < numSamples; ++t)
        step (t, std::true_type {});
    for (; t < numSteps; ++t)
        step (t, std::false_type {});

    gate = g;
    sag = s;
    limiter = l;
}

// Per instruction set: the wider builds have twice the registers for the three stages' states
// and constants, and three-operand instructions. The channel count is fixed, so that the
// channel loops unroll.
template <size_t numChannels>
forcedinline void inputStagesOf (NoiseGate& g, InputSag& s, InputLimiter& l, std::array<float*, 2> c, size_t n) noexcept
{
    runInputStages (g, s, l, [c] (size_t ch) { return c[ch]; }, numChannels, n);
}

forcedinline void inputStagesMono (NoiseGate& g, InputSag& s, InputLimiter& l, std::array<float*, 2> c, size_t n) noexcept
{
    inputStagesOf<1> (g, s, l, c, n);
}

forcedinline void inputStagesStereo (NoiseGate& g, InputSag& s, InputLimiter& l, std::array<float*, 2> c, size_t n) noexcept
{
    inputStagesOf<2> (g, s, l, c, n);
}
} // namespace


namespace InputStages
{
void process (NoiseGate& gate, InputSag& sag, InputLimiter& limiter, juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t numChannels = block.getNumChannels(), numSamples = block.getNumSamples();
    if (numChannels == 1 || numChannels == 2)
    {
        const std::array<float*, 2> channels { block.getChannelPointer (0), block.getChannelPointer (numChannels - 1) };
        if (numChannels == 1)
            KernelVersions::run<inputStagesMono> (gate, sag, limiter, channels, numSamples);
        else
            KernelVersions::run<inputStagesStereo> (gate, sag, limiter, channels, numSamples);
        return;
    }

    runInputStages (gate, sag, limiter, [&block] (size_t ch) { return block.getChannelPointer (ch); }, numChannels, numSamples);
}
}
