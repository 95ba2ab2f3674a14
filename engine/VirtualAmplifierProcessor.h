#pragma once

#include "AmpChain.h"
#include "ParameterTable.h"
#include "dsp/SampleDelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The plug-in's face to hosts: buses, parameters, state, and the audio thread's guard around
// the rig (AmpChain), which does the sound.
class VirtualAmplifierProcessor : public juce::AudioProcessor
{
public:
    VirtualAmplifierProcessor();
    ~VirtualAmplifierProcessor() override;

    const juce::String getName() const override { return "Ferrovox"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 3.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    // The editor comes with VirtualAmplifierPlugin (editor/): the engine needs no GUI code.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // The one program is the defaults; hosts list it (a VST3 program list needs a name).
    static constexpr const char* defaultProgramName = "Default Rig";
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return defaultProgramName; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    static juce::StringArray getCabinetNames() { return ParameterTable::cabinetNames(); }

    // Message-thread operations used by the editor.
    int getCabinetIndex() const;
    void setCabinetIndex (int index);
    // Plays the file through the convolver and selects "Custom IR". A file without usable
    // audio changes nothing; the result then says why, in words for the user.
    juce::Result loadCustomImpulseResponse (const juce::File& file);
    // The file last loaded, or the one a restored state names when it could not be loaded again
    // (empty before either): saved with the state and loaded again with it.
    juce::String getCustomImpulseResponsePath() const;
    // Why the last restored state's impulse response could not be loaded again; empty when
    // there was nothing to report. Taking it clears it, so it is reported once.
    juce::String takeRestoreProblem();
    void resetAllParameters();
    void resetReverb();
    // The first preparation switches the reverb pedal off and its knobs back to their
    // defaults, so that a player never starts in a wash left from last time. Offline tools
    // whose settings ask for the reverb take that back before preparing.
    void keepReverbAtFirstPreparation() noexcept { reverbResetPending = false; }

    // Reads every parameter and hands the stages their settings; each block does it first.
    void updateParameters();

    // Whether a custom response was ever loaded, so "Custom IR" plays the convolver.
    bool isCustomIrLoaded() const noexcept { return chain.getCabinet().isCustomIrLoaded(); }
    // Length in samples of the response the convolver plays (1 before any load). Offline
    // callers wait on it: the convolver takes a new response on its own thread.
    int getCustomIrSize() const noexcept { return chain.getCabinet().getPlayingResponseLength(); }

    std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };

    juce::AudioProcessorValueTreeState parameterState;

private:
    ParameterValues currentValues() const noexcept;
    void restoreCustomImpulseResponse (const juce::String& storedPath);
    void processBypassed (juce::AudioBuffer<float>& buffer);
    void spreadInputOverOutputs (juce::AudioBuffer<float>& buffer) noexcept;
    void processGuarded (juce::AudioBuffer<float>& buffer, int numChannels);
    void storeOutputLevels (float left, float right) noexcept;

    // The parameters' atomic values in table order, looked up once.
    std::array<std::atomic<float>*, ParameterTable::numParameters> parameterValues {};

    AmpChain chain;
    // With latency reported, a bypassed or powered-off block is delayed by as much.
    SampleDelay bypassDelay;
    bool wasBypassed = false;

    juce::CriticalSection customResponseLock; // message-thread data only; never the audio thread
    juce::String customResponsePath, restoreProblem;

    std::atomic<bool> isPrepared { false };
    bool reverbResetPending = true;
    // resetReverb() may run while audio plays; the clearing itself is done by the audio thread.
    std::atomic<bool> reverbClearRequested { false };

    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAmplifierProcessor)
};
