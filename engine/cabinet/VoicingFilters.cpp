#include "VoicingFilters.h"

#include "dsp/KernelVersions.h"

namespace
{
using Type = juce::dsp::StateVariableTPTFilterType;

// Works on copies of the filters: stores to the sample arrays could otherwise alias their
// states and send them through memory on every sample. The filter types are fixed, so each
// sample runs straight through without a switch on them.
template <bool stereo>
forcedinline void processSamples (VoicingFilters& chain, float* left, float* right, int numSamples) noexcept
{
    auto highPass = chain.highPass, lowPass1 = chain.lowPass1, lowPass2 = chain.lowPass2;
    auto peaks = chain.peaks;

    for (int i = 0; i < numSamples; ++i)
    {
        auto v = highPass.processSampleAs<Type::highpass> (StereoFilters::gather<stereo> (left, right, i));
        v = peaks[0].processSample (v);
        v = peaks[1].processSample (v);
        v = peaks[2].processSample (v);
        v = peaks[3].processSample (v);
        v = lowPass1.processSampleAs<Type::lowpass> (v);
        v = lowPass2.processSampleAs<Type::lowpass> (v);
        StereoFilters::scatter<stereo> (v, left, right, i);
    }

    chain.highPass = highPass;
    chain.lowPass1 = lowPass1;
    chain.lowPass2 = lowPass2;
    chain.peaks = peaks;
}

forcedinline void processStereo (VoicingFilters& c, float* l, float* r, int n) noexcept { processSamples<true> (c, l, r, n); }
forcedinline void processMono (VoicingFilters& c, float* l, float* r, int n) noexcept { processSamples<false> (c, l, r, n); }
} // namespace

VoicingFilters::VoicingFilters() noexcept
{
    highPass.setType (Type::highpass);
    lowPass1.setType (Type::lowpass);
    lowPass2.setType (Type::lowpass);
}

void VoicingFilters::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = juce::jmin ((size_t) block.getNumChannels(), maxChannels);
    const auto numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    float* left = block.getChannelPointer (0);
    float* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    const bool mono = right == nullptr;
    if (mono)
    {
        const VoicingFilters before = *this;
        KernelVersions::run<processMono> (*this, left, right, numSamples);
        endBlock (before, true);
    }
    else
    {
        KernelVersions::run<processStereo> (*this, left, right, numSamples);
        endBlock (*this, false);
    }
}

void VoicingFilters::endBlock (const VoicingFilters& before, bool mono) noexcept
{
    StereoFilters::endBlock (highPass, before.highPass, mono);
    for (size_t p = 0; p < peaks.size(); ++p)
        StereoFilters::endBlock (peaks[p], before.peaks[p], mono);
    StereoFilters::endBlock (lowPass1, before.lowPass1, mono);
    StereoFilters::endBlock (lowPass2, before.lowPass2, mono);
}
