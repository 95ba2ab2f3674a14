// The pedalboard, set from the knobs through the parameter mapping.
#include "PedalTestSupport.h"

using namespace stage_testing;
using namespace pedal_testing;
using testing_support::sine;
using P = ParamIndex;

namespace
{
constexpr double rate = 48000.0;

// A prepared board whose level compensation has faded in.
void prepareAndSettle (Pedalboard& board, const Pedalboard::Params& params, int channels = 2)
{
    // The 4800 silent samples last 100 ms, twice the 50 ms level ramp, so the ramp has ended when
    // the test signal arrives. The parameters come first so that the ramp runs to their level.
    board.prepare (specOf (rate, 4800, channels));
    board.setParameters (params);
    auto quiet = silence (channels, 4800);
    board.process (juce::dsp::AudioBlock<float> (quiet));
}
} // namespace

TEST (Pedalboard, AllOffLeavesTheSignalUnchanged)
{
    Pedalboard board;
    prepareAndSettle (board, pedalsFor ({}));
    // Without settling, the fade-in would scale the first 2400 samples and the exact comparison
    // below would fail.
    const auto input = sine (2, 4800, rate, 330.0, 0.5f);
    auto buffer = input;
    processInBlocks (board, buffer, 4800);
    EXPECT_TRUE (identical (buffer, input));
}

TEST (Pedalboard, FirstPreparationFadesTheBoardInOver50ms)
{
    Pedalboard board;
    board.prepare (specOf (rate, 4800, 1));
    board.setParameters (pedalsFor ({}));
    // With a constant input of 1 the output is the gain itself. The ramp takes 0.05 * 48000 = 2400
    // samples, so sample 1200 reads one half and sample 2400 reads full level.
    juce::AudioBuffer<float> ones (1, 4800);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 4800);
    processInBlocks (board, ones, 4800);

    EXPECT_LT (ones.getSample (0, 0), 0.01f);
    EXPECT_NEAR (ones.getSample (0, 1200), 0.5f, 0.01f);
    EXPECT_NEAR (ones.getSample (0, 2400), 1.0f, 1.0e-4f);
    EXPECT_EQ (ones.getSample (0, 4799), 1.0f);
}

TEST (Pedalboard, PedalsPlayInTheirOrderOnlyWhileOnThenTheLevelCompensation)
{
    // The board against its pedals run one after the other in the order compressor, boost,
    // distortion, chorus, delay, then a gain with the board's 50 ms ramp.
    const std::vector<std::vector<std::pair<P, float>>> switchSets {
        { { P::pedCompOn, 1 }, { P::pedBoostOn, 1 }, { P::pedDistOn, 1 }, { P::pedChorusOn, 1 }, { P::pedDelayOn, 1 } },
        { { P::pedBoostOn, 1 }, { P::pedDistOn, 1 } },
        { { P::pedDistOn, 1 }, { P::pedDelayOn, 1 } },
        { { P::pedCompOn, 1 }, { P::pedChorusOn, 1 } },
        { { P::pedReverbOn, 1 }, { P::reverbMix, 10 } }, // the reverb only lowers the level
    };

    // Board and separate pedals are built anew for each set, so both sides start from the same
    // state.
    for (size_t set = 0; set < switchSets.size(); ++set)
    {
        SCOPED_TRACE (testing::Message() << "switch set " << set);
        auto values = knobs ({ { P::pedBoostDrive, 3 }, { P::pedDistDrive, 2 }, { P::pedDelayTime, 1 },
                               { P::pedDelayFeedback, 6 }, { P::pedChorusDepth, 7 } });
        // The switches are laid over the shared knob values, so the sets differ in which pedals
        // are on, and the last one also in its reverb mix.
        for (const auto& [id, value] : switchSets[set])
            values.set (id, value);
        const auto params = ParameterMapping::map (values).pedals;
        const auto spec = specOf (rate, 480, 2);

        Pedalboard board;
        board.prepare (spec);
        board.setParameters (params);

        CompressorPedal compressor;
        BoostPedal boost;
        DistortionPedal distortion;
        ChorusPedal chorus;
        DelayPedal delay;
        juce::dsp::Gain<float> level;
        compressor.prepare (spec);
        boost.prepare (spec);
        distortion.prepare (spec);
        chorus.prepare (spec);
        delay.prepare (spec);
        level.setGainLinear (0.0f);
        level.prepare (spec);
        // The order matters: changing the ramp length makes the gain jump to its current target.
        // It is set while the target is still 0, so the next call starts a ramp up from silence as
        // on the board.
        level.setRampDurationSeconds (0.05);
        level.setGainLinear (1.0f);
        compressor.setParameters (params.compressor);
        boost.setParameters (params.boost);
        distortion.setParameters (params.distortion);
        chorus.setParameters (params.chorus);
        delay.setParameters (params.delay);

        // Long enough for the delay to be heard: time 1 gives 105 ms, or 5040 samples, so the
        // first echo and its repeat at 10080 both fall inside the 14400 samples.
        auto expected = sine (2, 14400, rate, 220.0, 0.4f);
        auto actual = expected;
        processInBlocks (board, actual, 480);
        inBlocks (expected, 480, [&] (juce::dsp::AudioBlock<float> block)
        {
            // A pedal that is off is skipped altogether, so its state stands still. The reverb has
            // no stage here, so the last set reaches only the level gain.
            if (params.compressorOn) compressor.process (block);
            if (params.boostOn)      boost.process (block);
            if (params.distortionOn) distortion.process (block);
            if (params.chorusOn)     chorus.process (block);
            if (params.delayOn)      delay.process (block);
            // Setting the same target again for each block does not restart the ramp, so it runs
            // on across block borders.
            level.setGainDecibels (params.levelCompensationDb);
            level.process (juce::dsp::ProcessContextReplacing<float> (block));
        });

        EXPECT_TRUE (identical (actual, expected));
    }
}

TEST (Pedalboard, SwitchedOffPedalsKeepTheirState)
{
    // The compressor's envelope runs only while it is on: off then on continues from the old
    // state, so the result equals one uninterrupted run of the same audio. (Amount 0 keeps the
    // level compensation at 0 dB, so only the pedal's own state can make a difference.)
    const auto on = pedalsFor ({ { P::pedCompOn, 1 }, { P::pedCompAmount, 0 } });
    // Only the switch differs; the compressor settings stay the same through the pause.
    auto off = on;
    off.compressorOn = false;

    Pedalboard interrupted, continuous;
    prepareAndSettle (interrupted, on);
    prepareAndSettle (continuous, on);

    const auto first = sine (2, 480, rate, 440.0, 0.9f), second = sine (2, 480, rate, 523.0, 0.9f);
    auto a1 = first, a2 = second, b1 = first, b2 = second;
    processInBlocks (interrupted, a1, 480);
    interrupted.setParameters (off);
    // Had the compressor run through these 10 ms of silence, its envelope would have fallen and
    // the second sine would come out differently.
    auto gap = silence (2, 480);
    processInBlocks (interrupted, gap, 480);
    interrupted.setParameters (on);
    processInBlocks (interrupted, a2, 480);

    processInBlocks (continuous, b1, 480);
    processInBlocks (continuous, b2, 480);
    EXPECT_TRUE (identical (a2, b2));
    // The input peaks at 0.9. Without this check an idle compressor would pass the comparison
    // above as well.
    EXPECT_LT (a2.getMagnitude (0, 0, 480), 0.89f); // the compressor did act
}

TEST (Pedalboard, MonoIsPlayedLikeTheLeftChannel)
{
    const auto params = pedalsFor ({ { P::pedCompOn, 1 }, { P::pedBoostOn, 1 }, { P::pedDistOn, 1 }, { P::pedDelayOn, 1 },
                                     { P::pedDelayTime, 0 }, { P::pedDelayMix, 5 } });
    Pedalboard mono, stereo;
    prepareAndSettle (mono, params, 1);
    prepareAndSettle (stereo, params, 2);

    auto left = sine (1, 9600, rate, 196.0, 0.3f);
    auto both = sine (2, 9600, rate, 196.0, 0.3f);
    // The right side is the same sine at a tenth of the level: different enough to show up if it
    // leaked into the left, yet never the louder of the two.
    both.applyGain (1, 0, 9600, 0.1f);
    processInBlocks (mono, left, 4800);
    processInBlocks (stereo, both, 4800);
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ (left.getSample (0, i), both.getSample (0, i)) << i;
}

TEST (Pedalboard, DelayMixZeroFillsTheLinesAndOffThenOnReplaysThem)
{
    Pedalboard board;
    prepareAndSettle (board, pedalsFor ({ { P::pedDelayOn, 1 }, { P::pedDelayTime, 0 }, { P::pedDelayFeedback, 0 },
                                          { P::pedDelayMix, 0 } }));

    auto buffer = impulse (2, 1000);
    const auto dry = buffer;
    processInBlocks (board, buffer, 1000);
    EXPECT_TRUE (identical (buffer, dry)); // mix 0: the input alone

    // Off for a while: the line keeps its content and its read position.
    board.setParameters (pedalsFor ({ { P::pedDelayTime, 0 } }));
    // The pause is far longer than the 1400 samples the echo still has to wait. If the line ran on
    // while the pedal is off, the echo would be gone before the pedal is switched on again.
    auto quiet = silence (2, 10000);
    processInBlocks (board, quiet, 4800);

    board.setParameters (pedalsFor ({ { P::pedDelayOn, 1 }, { P::pedDelayTime, 0 }, { P::pedDelayFeedback, 0 },
                                      { P::pedDelayMix, 10 } }));
    auto after = silence (2, 4800);
    processInBlocks (board, after, 4800);
    // The line holds an impulse written 1000 samples before the pause and delayed by 50 ms, or
    // 2400 samples, so 1400 remain.
    const int echoAt = 2400 - 1000;
    // The level ramp alone, 1400 of its 2400 samples into the way from 1 to 0.891, stands at about
    // 0.937, hence a bound of 0.9 and not a value near 1.
    EXPECT_GT (after.getSample (0, echoAt), 0.9f); // on its way to -1 dB of compensation
    EXPECT_EQ (after.getSample (0, echoAt - 1), 0.0f);
}
