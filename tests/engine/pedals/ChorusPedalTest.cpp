// The chorus pedal against the framework's chorus, bit for bit.
#include "PedalTestSupport.h"

using namespace pedal_testing;

namespace
{
struct FrameworkChorus
{
    void prepare (const juce::dsp::ProcessSpec& spec) { chorus.prepare (spec); }
    void reset() { chorus.reset(); }
    void setParameters (const ChorusPedal::Params& p) { params = p; }

    void process (juce::dsp::AudioBlock<float> block)
    {
        chorus.setRate (params.rateHz);
        chorus.setDepth (params.depth);
        chorus.setCentreDelay (params.centreDelayMs);
        chorus.setFeedback (params.feedback);
        chorus.setMix (params.mix);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    ChorusPedal::Params params;
    juce::dsp::Chorus<float> chorus;
};
} // namespace

TEST (PedalVectorEquivalence, ChorusMatchesTheFrameworkChorus)
{
    expectIdenticalEverywhere<FrameworkChorus, ChorusPedal> (chorusSettings, 0.4);
}
