// Built-in cabinet voicings and the user's impulse response.
#include "../VirtualAmplifierProcessor.h"

void VirtualAmplifierProcessor::prepareCabinet (const juce::dsp::ProcessSpec& spec)
{
    cabinetChain.prepare (spec.sampleRate);

    const int cabinet = currentCabinetIndex();
    updateCabinetFilters (cabinet, spec.sampleRate);
    lastCabinetIndex = cabinet;
}

void VirtualAmplifierProcessor::updateCabinetFilters (int cabinetIndex, double sampleRate)
{
    // "Custom IR" (and anything out of range) designs the nearest built-in row.
    const auto& voicing = CabinetVoicings::table[(size_t) juce::jlimit (0, CabinetVoicings::numBuiltIn - 1, cabinetIndex)];

    auto& highPass = cabinetChain.highPass;
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (voicing.highPassHz);

    // Coefficients are written in place: no allocation on the audio thread.
    for (size_t k = 0; k < voicing.peaks.size(); ++k)
    {
        const auto& peak = voicing.peaks[k];
        const float gainFactor = peak.gainDb > -100.0f ? std::pow (10.0f, peak.gainDb / 20.0f) : 0.0f;
        cabinetChain.setPeakCoefficients (k, juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
                                                 sampleRate, peak.frequency, peak.q, gainFactor));
    }

    for (auto* lowPass : { &cabinetChain.lowPass1, &cabinetChain.lowPass2 })
    {
        lowPass->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        lowPass->setCutoffFrequency (voicing.lowPassHz);
    }
}

void VirtualAmplifierProcessor::takeOfferedImpulseResponse() noexcept
{
    // Only with a free slot to hand the emptied holder back; otherwise the next block takes it.
    auto free = std::find_if (takenImpulseResponses.begin(), takenImpulseResponses.end(),
                              [] (const auto& slot) { return slot.load() == nullptr; });
    if (free == takenImpulseResponses.end())
        return;

    if (auto* offer = offeredImpulseResponse.exchange (nullptr))
    {
        // Moves the samples into the loader's command: no allocation here.
        cabinetConvolution.loadImpulseResponse (std::move (offer->samples), offer->sampleRate,
                                                juce::dsp::Convolution::Stereo::yes,
                                                juce::dsp::Convolution::Trim::yes,
                                                juce::dsp::Convolution::Normalise::yes);
        free->store (offer);
    }
}

void VirtualAmplifierProcessor::collectTakenImpulseResponses() noexcept
{
    for (auto& slot : takenImpulseResponses)
        delete slot.exchange (nullptr);
}

void VirtualAmplifierProcessor::processCabinet (juce::dsp::AudioBlock<float> block)
{
    const juce::dsp::ProcessContextReplacing<float> context (block);

    if (offeredImpulseResponse.load (std::memory_order_relaxed) != nullptr)
        takeOfferedImpulseResponse();

    if (currentCabinetIndex() == ParameterTable::customIrCabinetIndex && customIrLoaded.load())
        cabinetConvolution.process (context);
    else
        cabinetChain.process (block);
}
