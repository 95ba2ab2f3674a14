// Ten peaking bands after the cabinet; left out entirely while flat.
#include "../VirtualAmplifierProcessor.h"

namespace
{
constexpr float recomputeThresholdDb = 0.01f;
constexpr float flatThresholdDb = 0.05f;
constexpr double bandQ = 2.0;
}

void VirtualAmplifierProcessor::updateEqFilters (double sampleRate)
{
    if (! (sampleRate > 0.0))
        return;

    bool changed = false;
    for (size_t band = 0; band < eqAppliedGains.size() && ! changed; ++band)
        changed = std::abs (valueOf (raw.eqBands[band]) - eqAppliedGains[band]) > recomputeThresholdDb;

    if (! changed && eqReady)
        return;

    const float limit = 0.45f * (float) sampleRate;

    for (size_t band = 0; band < eqAppliedGains.size(); ++band)
    {
        const float gainDb = valueOf (raw.eqBands[band]);
        eqAppliedGains[band] = gainDb;

        const float frequency = juce::jmin (limit, eqCentreFrequencies[band]);
        const float gainFactor = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        const auto coefficients = juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, bandQ, gainFactor);

        eqFilters[band].setCoefficients (coefficients);
    }

    eqReady = true;
}

bool VirtualAmplifierProcessor::isEqActive() const noexcept
{
    if (! eqReady)
        return false;

    for (float gain : eqAppliedGains)
        if (std::abs (gain) > flatThresholdDb)
            return true;

    return false;
}

void VirtualAmplifierProcessor::processEq (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0 || ! isEqActive())
        return;

    // Blocks have at most two channels: the processor is prepared for a mono or stereo output.
    StereoFilters::processSeries (eqFilters, buffer.getWritePointer (0),
                                  buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                                  buffer.getNumSamples());
}
