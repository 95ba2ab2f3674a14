#pragma once

#include "CabinetVoicings.h"
#include "ImpulseResponseMailbox.h"
#include "PartitionedConvolver.h"
#include "VoicingFilters.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The speaker cabinet: one of the built-in voicings, or the user's impulse response through
// the convolver once one has been loaded.
class Cabinet
{
public:
    static constexpr int customResponseChoice = CabinetVoicings::numBuiltIn;

    struct Params
    {
        int choice = 0; // a built-in voicing, or customResponseChoice
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // Message thread: passes a checked, decoded response on towards the convolver.
    void loadImpulseResponse (juce::AudioBuffer<float>&& samples, double sampleRate);
    bool hasCustomResponse() const noexcept { return customResponseLoaded.load(); }
    void markCustomResponseLoaded() noexcept { customResponseLoaded = true; }
    bool isResponseWaiting() const noexcept { return mailbox.hasWaitingLetter(); }
    // Length in samples of the response the convolver is playing (1 before any load: its
    // pass-through). Offline callers wait on it; the convolver takes a response on its own thread.
    int getPlayingResponseLength() const noexcept { return (int) convolution.getCurrentIRSize(); }

    // Sets up voicing filters for the built-in voicing `choice` (the nearest row for others).
    static void designVoicing (VoicingFilters& filters, int choice, double sampleRate) noexcept;

private:
    void takeWaitingResponse() noexcept;

    double sampleRate = 0.0;
    int choice = 0, designedChoice = -1;
    VoicingFilters voicing;

    // Zero latency, with the work of long responses spread evenly over the blocks.
    PartitionedConvolver convolution;
    ImpulseResponseMailbox mailbox;
    std::atomic<bool> customResponseLoaded { false };
};
