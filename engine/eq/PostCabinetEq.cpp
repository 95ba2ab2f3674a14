#include "PostCabinetEq.h"

#include "../dsp/Decibels.h"

void PostCabinetEq::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    designed = false; // the next parameters design every band at the new rate
}

void PostCabinetEq::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
}

void PostCabinetEq::setParameters (const Params& newParams) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    bool changed = false;
    for (size_t band = 0; band < designedGainsDb.size() && ! changed; ++band)
        changed = std::abs (newParams.gainsDb[band] - designedGainsDb[band]) > redesignStepDb;

    if (! changed && designed)
        return;

    const float limit = highestCentreShareOfRate * (float) sampleRate;

    for (size_t band = 0; band < designedGainsDb.size(); ++band)
    {
        const float gainDb = newParams.gainsDb[band];
        designedGainsDb[band] = gainDb;

        const float frequency = juce::jmin (limit, centreFrequencies[band]);
        filters[band].setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, bandQ,
                                                                            Decibels::toGain (gainDb)));
    }

    designed = true;
}

bool PostCabinetEq::isActive() const noexcept
{
    if (! designed)
        return false;

    for (float gain : designedGainsDb)
        if (std::abs (gain) > flatWithinDb)
            return true;

    return false;
}

void PostCabinetEq::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumSamples() == 0 || block.getNumChannels() == 0 || ! isActive())
        return;

    // The processor is prepared for a mono or stereo output: blocks have at most two channels.
    StereoFilters::processSeries (filters, block.getChannelPointer (0),
                                  block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr,
                                  (int) block.getNumSamples());
}
