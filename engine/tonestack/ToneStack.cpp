/*
 * Runs up to two channels through four biquads whose coefficients are worked out ahead of
 * processing. prepare() and setParameters() may come in either order: whichever arrives second
 * finds both a rate and settings, and calls design(). Until then process() leaves the block as it
 * is.
 */
#include "ToneStack.h"

void ToneStack::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    // Redesigns even when the settings stand, because the coefficients depend on the rate; the
    // early return in setParameters() would otherwise keep those of the old one.
    if (hasParams)
        design();
}

void ToneStack::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
}

void ToneStack::setParameters (const Params& newParams) noexcept
{
    // The same settings give the same coefficients: skip the trigonometry.
    if (designed && newParams == params)
        return;

    params = newParams;
    hasParams = true;
    if (sampleRate > 0.0)
        design();
}

void ToneStack::design() noexcept
{
    const std::array<juce::IIRCoefficients, 4> coefficients {
        juce::IIRCoefficients::makeLowShelf (sampleRate, params.bass.frequencyHz, bassQ, params.bass.gain),
        juce::IIRCoefficients::makePeakFilter (sampleRate, params.mid.frequencyHz, midQ, params.mid.gain),
        juce::IIRCoefficients::makeHighShelf (sampleRate, params.treble.frequencyHz, trebleQ, params.treble.gain),
        juce::IIRCoefficients::makeHighShelf (sampleRate, params.presence.frequencyHz, presenceQ, params.presence.gain)
    };

    for (size_t band = 0; band < coefficients.size(); ++band)
        filters[band].setCoefficients (coefficients[band]);

    designed = true;
}

void ToneStack::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) 2);

    // Until the first design the filters pass the signal through.
    if (numChannels < 1 || block.getNumSamples() == 0 || ! designed)
        return;

    // A null second pointer marks a mono block.
    StereoFilters::processSeries (filters, block.getChannelPointer (0),
                                  numChannels > 1 ? block.getChannelPointer (1) : nullptr, (int) block.getNumSamples());
}
