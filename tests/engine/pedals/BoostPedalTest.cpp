// The boost pedal against the framework's filters, the scalar shaper and plain gains: the
// difference must stay 100 dB below the signal.
#include "FrameworkEquivalence.h"

#include "dsp/Waveshapers.h"

using namespace stage_testing;

TEST (StageEquivalence, BoostPedalMatchesTheFrameworkFilters)
{
    // The two settings differ widely in drive and in tone cutoff, so the shaper and the low-pass
    // are compared at more than one working point.
    const BoostPedal::Params boosts[] { { 6.0f, 800.0f, 2.0f }, { 24.0f, 5000.0f, 6.0f } };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 32, 128, 512 })
            for (auto kind : { Signal::plucks, Signal::noise, Signal::burstAfterSilence })
            {
                const auto setup = specOf (rate, blockSize, 2);

                for (const auto& settings : boosts)
                {
                    // Pedal and filters are built anew for each setting, so no filter state leaks
                    // from one comparison into the next.
                    BoostPedal ours;
                    ours.prepare (setup);
                    ours.setParameters (settings);

                    Svf highPass, lowPass;
                    for (auto* f : { &highPass, &lowPass })
                    {
                        f->prepare (setup);
                        f->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                        f->setResonance (BoostPedal::filterResonance);
                    }
                    // Replaces the low-pass type that the loop above gave to both filters.
                    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
                    highPass.setCutoffFrequency (BoostPedal::highPassHz);
                    lowPass.setCutoffFrequency (settings.toneHz);

                    // The filters are captured by reference, so their state carries on if the
                    // reference chain is called more than once.
                    const double error = pedalErrorDb (ours, [&] (juce::AudioBuffer<float>& e, int channels)
                    {
                        for (int ch = 0; ch < channels; ++ch)
                            for (int i = 0; i < e.getNumSamples(); ++i)
                                e.setSample (ch, i, highPass.processSample (ch, e.getSample (ch, i)));
                        // processSample() leaves tiny filter states as they are, whereas process()
                        // clears them at the end of a block. Doing it by hand treats the high-pass
                        // like the low-pass below.
                        highPass.snapToZero();
                        // The shaper is not linear, so the input gain and the high-pass must come
                        // before it and the tone filter after it; another order gives another
                        // sound.
                        shape (e, dbToGain (settings.inputGainDb), &Waveshapers::boost);
                        juce::dsp::AudioBlock<float> block (e);
                        lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
                        e.applyGain (dbToGain (settings.outputGainDb));
                    }, rate, blockSize, kind);

                    EXPECT_LT (error, maxErrorDb) << "boost into " << settings.inputGainDb << " dB, rate " << rate
                                                  << ", block " << blockSize << ", signal " << (int) kind;
                }
            }
}
