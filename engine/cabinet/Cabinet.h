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

    // Designs the voicing of the choice it is prepared with: "Custom IR" with no response
    // loaded then sounds as the last built-in row.
    void prepare (const juce::dsp::ProcessSpec& spec, const Params& current);
    void reset() noexcept;
    // The per-block check: a new built-in choice is designed; "Custom IR" keeps the voicing
    // that was playing.
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;
    // process(), and on a built-in voicing `after` in the same pass (VoicingFilters::processThen).
    // False when the response played instead and `after` is still to run.
    bool processThen (juce::dsp::AudioBlock<float> block, VoicingFilters::Followers& after) noexcept;

    // Sets cabinetChain's filters to the built-in row `cabinetIndex` (clamped: "Custom IR" is
    // the last row). Filter states are kept. No allocation.
    void updateCabinetFilters (int cabinetIndex, double sampleRate) noexcept;

    // Message thread: passes a checked, decoded response on towards the convolver.
    void loadImpulseResponse (juce::AudioBuffer<float>&& samples, double sampleRate);
    bool isCustomIrLoaded() const noexcept { return customIrLoaded.load(); }
    void markCustomIrLoaded() noexcept { customIrLoaded = true; }
    bool isResponseWaiting() const noexcept { return mailbox.hasWaitingLetter(); }
    // Length in samples of the response the convolver is playing (1 before any load: its
    // pass-through). Offline callers wait on it; the convolver takes a response on its own thread.
    int getPlayingResponseLength() const noexcept { return (int) cabinetConvolution.getCurrentIRSize(); }
    int getLastCabinetIndex() const noexcept { return lastCabinetIndex; }

    // Sets up voicing filters for the built-in voicing `choice` (the nearest row for others).
    static void designVoicing (VoicingFilters& filters, int choice, double sampleRate) noexcept;

private:
    void takeWaitingResponse() noexcept;

    double sampleRate = 0.0;
    int choice = 0;
    int lastCabinetIndex = -1; // the choice last taken in by the preparation or the per-block check
    VoicingFilters cabinetChain;

    // Zero latency, with the work of long responses spread evenly over the blocks.
    PartitionedConvolver cabinetConvolution;
    ImpulseResponseMailbox mailbox;
    // Set once a response was handed to the convolver; never cleared.
    std::atomic<bool> customIrLoaded { false };
};
