// The stereo reverb against the framework's reverb, bit for bit.
#include "FrameworkEquivalence.h"

#include "reverb/StereoReverb.h"

#include <string>

using namespace stage_testing;

namespace
{
// Where two runs first differ, for the failure message.
std::string firstDifference (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    for (int i = 0; i < expected.getNumSamples(); ++i)
        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            if (expected.getSample (ch, i) != actual.getSample (ch, i))
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": "
                     + juce::String (expected.getSample (ch, i), 9).toStdString() + " expected, "
                     + juce::String (actual.getSample (ch, i), 9).toStdString() + " computed";
    return "none";
}
} // namespace

TEST (StageEquivalence, ReverbMatchesTheFrameworkReverb)
{
    // Bit for bit against juce::dsp::Reverb given the same calls: settings (width too) changing
    // every 2000 samples so the smoothing runs, freeze for a while, a reset part-way, mono blocks
    // now and then. At 8 kHz the shortest comb holds 202 samples and the shortest all-pass 40,
    // so the long blocks there wrap every line within one call.
    struct Case { double rate; std::initializer_list<int> blockSizes; };
    const Case cases[] {
        { 8000.0,   { 1, 7, 199, 512, 2048 } },
        { 44100.0,  { 1, 32, 128, 512, 2048 } },
        { 48000.0,  { 32, 128, 1000 } },
        { 96000.0,  { 1, 32, 128, 512 } },
        { 192000.0, { 64, 4096 } },
    };

    for (const auto& c : cases)
        for (int blockSize : c.blockSizes)
            for (auto kind : { Signal::plucks, Signal::noise, Signal::burstAfterSilence })
            {
                const double rate = c.rate;
                juce::dsp::Reverb reference;
                StereoReverb ours;
                const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, 2 };
                reference.prepare (setup);
                ours.prepare (setup);

                const int length = juce::jmax ((int) (rate * 0.5), 24 * blockSize);
                const auto input = makeSignal (kind, 2, length, rate, 0.5f);
                auto expected = input, actual = input;

                int blockIndex = 0, settingsIndex = -1;
                for (int start = 0; start < length; start += blockSize, ++blockIndex)
                {
                    if (start / 2000 != settingsIndex)
                    {
                        settingsIndex = start / 2000;
                        juce::Reverb::Parameters p;
                        const float x = (float) (settingsIndex % 5) / 4.0f;
                        p.roomSize = x;
                        p.damping = 1.0f - x;
                        p.wetLevel = 0.5f * x + 0.1f;
                        p.dryLevel = 1.0f - 0.5f * x;
                        p.width = 1.0f - 0.5f * x;
                        p.freezeMode = settingsIndex % 7 == 3 ? 1.0f : 0.0f;
                        reference.setParameters (p);
                        ours.setParameters (p);
                    }
                    if (start >= length / 2 && start - blockSize < length / 2)
                    {
                        reference.reset();
                        ours.reset();
                    }

                    processSlice (reference, ours, expected, actual, start, juce::jmin (blockSize, length - start),
                                  blockIndex % 5 == 3 ? 1 : 2);
                }

                EXPECT_TRUE (identical (expected, actual))
                    << "rate " << rate << ", block " << blockSize << ", signal " << (int) kind
                    << ", first difference at " << firstDifference (expected, actual);
            }
}
