/*
 * Runs the gain and shaper chain between up- and down-sampling, so that less of the shapers'
 * harmonics folds back as aliasing. prepare creates the oversampler that process relies on, so it
 * comes first.
 */
#include "Preamp.h"

void Preamp::prepare (const juce::dsp::ProcessSpec& spec)
{
    oversampler = std::make_unique<HalfBandOversampler> ((size_t) spec.numChannels, (size_t) spec.maximumBlockSize);

    // The chain gets the raised rate, 192 kHz for 48 kHz, before its cutoffs are set.
    auto oversampledSpec = spec;
    oversampledSpec.sampleRate = spec.sampleRate * (double) oversampler->getOversamplingFactor();
    preampChain.prepare (oversampledSpec);
    configureFilters (preampChain);
}

void Preamp::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();
    preampChain.reset();
}

void Preamp::configureFilters (PreampChain& target) noexcept
{
    using Type = juce::dsp::StateVariableTPTFilterType;

    target.preampHighPass.setType (Type::highpass);
    target.preampHighPass.setCutoffFrequency (highPassHz);
    target.preampHighPass.setResonance (highPassResonance);

    target.preampLowPassA.setType (Type::lowpass);
    target.preampLowPassA.setCutoffFrequency (lowPassAHz);

    target.preampLowPassB.setType (Type::lowpass);
    target.preampLowPassB.setCutoffFrequency (lowPassBHz);
}

void Preamp::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // A view of the oversampler's own buffer: the chain edits it in place and processSamplesDown
    // reads it there.
    auto upsampled = oversampler->processSamplesUp (block);
    preampChain.process (upsampled);
    oversampler->processSamplesDown (block);
}
