/*
 * Designs ten peak filters from the band gains and runs them over a block in place. Design and
 * processing meet in the applied gains: updateEqFilters compares new gains with them and isActive
 * reads them to decide whether the block is filtered at all. prepare has to supply a sample rate
 * before setParameters has any effect.
 */
#include "PostCabinetEq.h"

#include "../dsp/Decibels.h"

void PostCabinetEq::prepare (const juce::dsp::ProcessSpec& spec, const Params& current) noexcept
{
    sampleRate = spec.sampleRate;
    // Out of reach of any gain, so every band is designed at the new rate.
    eqAppliedGains.fill (1.0e6f);
    // If the new rate is not positive, the design below is refused and this keeps process a
    // pass-through.
    eqReady = false;
    updateEqFilters (current, sampleRate);
}

void PostCabinetEq::reset() noexcept
{
    for (auto& f : eqFilters)
        f.reset();
}

void PostCabinetEq::updateEqFilters (const Params& gains, double rate) noexcept
{
    // The negated test also turns away a NaN rate.
    if (! (rate > 0.0))
        return;

    bool changed = false;
    for (size_t band = 0; band < eqAppliedGains.size() && ! changed; ++band)
        changed = std::abs (gains.gainsDb[band] - eqAppliedGains[band]) > redesignStepDb;

    if (! changed && eqReady)
        return;

    const float limit = highestCentreShareOfRate * (float) rate;

    for (size_t band = 0; band < eqAppliedGains.size(); ++band)
    {
        const float gainDb = gains.gainsDb[band];
        eqAppliedGains[band] = gainDb;

        // At 32000 Hz the limit is 14400 Hz, so the 16000 Hz band moves down to 14400 while the
        // others stay put.
        const float frequency = juce::jmin (limit, centreFrequencies[band]);
        eqFilters[band].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, frequency, bandQ,
                                                                              Decibels::toGain (gainDb)));
    }

    eqReady = true;
}

bool PostCabinetEq::isActive() const noexcept
{
    if (! eqReady)
        return false;

    // One band at 0.06 dB is enough to run all ten.
    for (float gain : eqAppliedGains)
        if (std::abs (gain) > flatWithinDb)
            return true;

    return false;
}

void PostCabinetEq::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumSamples() == 0 || block.getNumChannels() == 0 || ! isActive())
        return;

    // The processor is prepared for a mono or stereo output: blocks have at most two channels.
    StereoFilters::processSeries (eqFilters, block.getChannelPointer (eqFiltersLeft),
                                  block.getNumChannels() > 1 ? block.getChannelPointer (eqFiltersRight) : nullptr,
                                  (int) block.getNumSamples());
}
