// The distortion pedal against the framework's filter, the scalar shaper and a plain gain: the
// difference must stay 100 dB below the signal.
#include "FrameworkEquivalence.h"

#include "dsp/Waveshapers.h"

using namespace stage_testing;

TEST (StageEquivalence, DistortionPedalMatchesTheFrameworkFilters)
{
    // One moderate and one heavily driven setting, the second with a much darker tone, so a match
    // cannot depend on a single working point.
    const DistortionPedal::Params distortions[] { { 12.0f, 3350.0f, 0.725f }, { 40.0f, 600.0f, 1.1f } };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 32, 128, 512 })
            for (auto kind : { Signal::plucks, Signal::noise, Signal::burstAfterSilence })
            {
                const auto setup = specOf (rate, blockSize, 2);

                for (const auto& settings : distortions)
                {
                    // A new pedal for each setting starts from the same cleared state as the new
                    // reference filter below.
                    DistortionPedal ours;
                    ours.prepare (setup);
                    ours.setParameters (settings);

                    Svf lowPass;
                    lowPass.prepare (setup);
                    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                    lowPass.setResonance (DistortionPedal::filterResonance);
                    lowPass.setCutoffFrequency (settings.toneHz);

                    // The channel count goes unnamed because each step here treats the whole
                    // buffer at once.
                    const double error = pedalErrorDb (ours, [&] (juce::AudioBuffer<float>& e, int)
                    {
                        // The drive must be applied before the shaper, whose curve depends on
                        // level, and the tone filter then works on the harmonics the shaper made.
                        shape (e, dbToGain (settings.inputGainDb), &Waveshapers::distortion);
                        juce::dsp::AudioBlock<float> block (e);
                        lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
                        // The output gain is already a linear factor, so it is applied without the
                        // decibel conversion that the input gain needs.
                        e.applyGain (settings.outputGain);
                    }, rate, blockSize, kind);

                    // A failed combination is reported with its settings and the loops go on,
                    // which shows whether an error follows the rate, the block size or the signal.
                    EXPECT_LT (error, maxErrorDb) << "distortion into " << settings.inputGainDb << " dB, rate " << rate
                                                  << ", block " << blockSize << ", signal " << (int) kind;
                }
            }
}
