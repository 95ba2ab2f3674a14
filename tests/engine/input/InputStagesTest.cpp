// Gate, sag and limiter in one loop against each stage run over the whole block in turn.
#include "FrameworkEquivalence.h"
#include "input/InputStages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stage_testing;

TEST (InputStages, GiveTheSamplesOfTheStagesRunOneAfterAnother)
{
    // The loop runs the limiter a few frames behind the gate and the sag: every sample and the
    // states carried into the next block must be those of the three stages in turn, at block
    // sizes shorter and longer than that lag, for one, two and three channels, with the gate
    // closing on the silences and the limiter clipping the bursts.
    const double rate = 48000.0;
    const int length = 4800;
    for (int channels : { 1, 2, 3 })
        for (int blockSize : { 1, 2, 3, 4, 5, 7, 64, 512 })
            for (auto kind : { Signal::plucks, Signal::burstAfterSilence, Signal::noise })
            {
                const auto input = makeSignal (kind, channels, length, rate, 3.0f);
                auto expected = input, actual = input;
                const juce::dsp::ProcessSpec spec { rate, 512, (juce::uint32) channels };

                NoiseGate gates[2];
                InputSag sags[2];
                InputLimiter limiters[2];
                for (int k = 0; k < 2; ++k)
                {
                    gates[k].prepare (spec);
                    gates[k].setParameters ({ -45.0f });
                    sags[k].prepare (spec);
                    limiters[k].prepare (spec);
                    limiters[k].setParameters ({ -8.0f });
                }

                std::vector<float> envelope ((size_t) blockSize);
                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = juce::jmin (blockSize, length - start);
                    auto e = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, (size_t) n);
                    gates[0].process (e, envelope.data());
                    sags[0].process (e, envelope.data());
                    limiters[0].process (e);
                    InputStages::process (gates[1], sags[1], limiters[1],
                                          juce::dsp::AudioBlock<float> (actual).getSubBlock ((size_t) start, (size_t) n));
                }

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (expected.getSample (ch, i), actual.getSample (ch, i))
                            << channels << " channels, block " << blockSize << ", signal " << (int) kind << ", channel " << ch
                            << ", sample " << i;
            }
}
