#include "ChorusPedal.h"

void ChorusPedal::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Applied when the pedal plays, so its smoothing starts where it left off.
    chorus.setRate (params.rateHz);
    chorus.setDepth (params.depth);
    chorus.setCentreDelay (params.centreDelayMs);
    chorus.setFeedback (params.feedback);
    chorus.setMix (params.mix);

    chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
}
