#include "Cabinet.h"

#include "../dsp/Decibels.h"

void Cabinet::prepare (const juce::dsp::ProcessSpec& spec, const Params& current)
{
    sampleRate = spec.sampleRate;
    // Preparing the convolver completes the last load it was given, so a response posted
    // before playback starts plays from the first block (offline renders rely on it).
    takeWaitingResponse();
    cabinetConvolution.prepare (spec);
    cabinetChain.prepare (spec.sampleRate);

    choice = current.choice;
    updateCabinetFilters (choice, sampleRate);
    lastCabinetIndex = choice;
}

void Cabinet::reset() noexcept
{
    cabinetChain.reset();
    cabinetConvolution.reset();
}

void Cabinet::setParameters (const Params& newParams) noexcept
{
    choice = newParams.choice;

    // A new design only when the choice changes: "Custom IR" keeps the last voicing's filters.
    if (choice != lastCabinetIndex && sampleRate > 0.0)
    {
        if (choice < customResponseChoice)
            updateCabinetFilters (choice, sampleRate);
        lastCabinetIndex = choice;
    }
}

void Cabinet::updateCabinetFilters (int cabinetIndex, double rate) noexcept
{
    designVoicing (cabinetChain, cabinetIndex, rate);
}

void Cabinet::designVoicing (VoicingFilters& filters, int choice, double sampleRate) noexcept
{
    const auto& row = CabinetVoicings::table[(size_t) juce::jlimit (0, CabinetVoicings::numBuiltIn - 1, choice)];

    filters.highPass.setCutoffFrequency (row.highPassHz);

    // Coefficients are written in place: no allocation on the audio thread.
    for (size_t k = 0; k < row.peaks.size(); ++k)
    {
        const auto& peak = row.peaks[k];
        filters.setPeakCoefficients (k, juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
                                            sampleRate, peak.frequency, peak.q, Decibels::toGain (peak.gainDb)));
    }

    for (auto* lowPass : { &filters.lowPass1, &filters.lowPass2 })
        lowPass->setCutoffFrequency (row.lowPassHz);
}

void Cabinet::loadImpulseResponse (juce::AudioBuffer<float>&& samples, double responseRate)
{
    mailbox.post (std::move (samples), responseRate);
}

void Cabinet::takeWaitingResponse() noexcept
{
    mailbox.take ([this] (ImpulseResponseMailbox::Letter& letter)
    {
        // Moves the samples into the convolver's request queue: no allocation here.
        cabinetConvolution.loadImpulseResponse (std::move (letter.samples), letter.sampleRate,
                                                PartitionedConvolver::Stereo::yes,
                                                PartitionedConvolver::Trim::yes,
                                                PartitionedConvolver::Normalise::yes);
    });
}

void Cabinet::process (juce::dsp::AudioBlock<float> block) noexcept
{
    takeWaitingResponse();

    if (choice == customResponseChoice && customIrLoaded.load())
        cabinetConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    else
        cabinetChain.process (block);
}

bool Cabinet::processThen (juce::dsp::AudioBlock<float> block, VoicingFilters::Followers& after) noexcept
{
    takeWaitingResponse();

    if (choice == customResponseChoice && customIrLoaded.load())
    {
        cabinetConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        return false;
    }
    cabinetChain.processThen (block, after);
    return true;
}
