// The compressor pedal against the framework's compressor, bit for bit.
#include "PedalTestSupport.h"

#include "dsp/BlockGain.h"
#include "dsp/Decibels.h"

using namespace pedal_testing;

namespace
{
struct FrameworkCompressor
{
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        compressor.prepare (spec);
        compressor.setAttack (10.0f);
        compressor.setRelease (100.0f);
    }

    void reset() { compressor.reset(); }
    void setParameters (const CompressorPedal::Params& p) { params = p; }

    void process (juce::dsp::AudioBlock<float> block)
    {
        compressor.setThreshold (params.thresholdDb);
        compressor.setRatio (params.ratio);
        compressor.setAttack (params.attackMs);
        compressor.setRelease (params.releaseMs);

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            float* x = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                x[i] = compressor.processSample ((int) ch, x[i]);
        }
        applyBlockGain (block, Decibels::toGain (params.makeUpDb));
    }

    CompressorPedal::Params params;
    juce::dsp::Compressor<float> compressor;
};
} // namespace

TEST (PedalVectorEquivalence, CompressorMatchesTheFrameworkCompressor)
{
    expectIdenticalEverywhere<FrameworkCompressor, CompressorPedal> (compressorSettings, 0.4);
}
