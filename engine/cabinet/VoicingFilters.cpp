#include "VoicingFilters.h"

#include "dsp/KernelVersions.h"

namespace
{
// Works on copies of the filters: stores to the sample arrays could otherwise alias their
// states and send them through memory on every sample.
forcedinline void processSamples (VoicingFilters& chain, float* left, float* right, int numSamples) noexcept
{
    auto highPass = chain.highPass, lowPass1 = chain.lowPass1, lowPass2 = chain.lowPass2;
    auto peaks = chain.peaks;

    for (int i = 0; i < numSamples; ++i)
    {
        auto v = highPass.processSample (StereoFilters::gather (left, right, i));
        v = peaks[0].processSample (v);
        v = peaks[1].processSample (v);
        v = peaks[2].processSample (v);
        v = peaks[3].processSample (v);
        v = lowPass1.processSample (v);
        v = lowPass2.processSample (v);
        StereoFilters::scatter (v, left, right, i);
    }

    chain.highPass = highPass;
    chain.lowPass1 = lowPass1;
    chain.lowPass2 = lowPass2;
    chain.peaks = peaks;
}
} // namespace

void VoicingFilters::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    const VoicingFilters before = right == nullptr ? *this : VoicingFilters();

    KernelVersions::run<processSamples> (*this, left, right, numSamples);

    const bool mono = right == nullptr;
    StereoFilters::endBlock (highPass, before.highPass, mono);
    for (size_t p = 0; p < peaks.size(); ++p)
        StereoFilters::endBlock (peaks[p], before.peaks[p], mono);
    StereoFilters::endBlock (lowPass1, before.lowPass1, mono);
    StereoFilters::endBlock (lowPass2, before.lowPass2, mono);
}
