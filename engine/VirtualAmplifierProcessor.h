#pragma once

#include "ParameterTable.h"
#include "amp/HalfBandOversampler.h"
#include "amp/PreampChain.h"
#include "amp/Waveshapers.h"
#include "StereoFilters.h"
#include "cabinet/CabinetChain.h"
#include "cabinet/CabinetVoicings.h"
#include "reverb/StereoReverb.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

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

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::StringArray getCabinetNames() { return ParameterTable::cabinetNames(); }

    // Message-thread operations used by the editor.
    int getCabinetIndex() const;
    void setCabinetIndex (int index);
    void loadCustomImpulseResponse (const juce::File& file);
    void resetAllParameters();
    void resetReverb();

    // Stages of the chain, public so that tests and tools can drive each one alone.
    void updateParameters();
    void inputLimiter (juce::AudioBuffer<float>& buffer);
    void processPedals (juce::AudioBuffer<float>& buffer);
    float getPedalLevelCompensationDb() const;
    void updateCabinetFilters (int cabinetIndex, double sampleRate);
    void updateEqFilters (double sampleRate);
    void processPreamp (juce::dsp::AudioBlock<float> block);
    void processCabinet (juce::dsp::AudioBlock<float> block);
    void processEq (juce::AudioBuffer<float>& buffer);
    void processToneStack (juce::AudioBuffer<float>& buffer);
    void processReverb (juce::dsp::AudioBlock<float> block);

    bool isCustomIrLoaded() const noexcept { return customIrLoaded.load(); }
    // Files that held usable audio and were passed on towards the convolver, and whether the
    // last of them still waits for the audio thread to take it.
    int getImpulseResponsesAccepted() const noexcept { return impulseResponsesAccepted.load(); }
    bool isImpulseResponseWaiting() const noexcept { return offeredImpulseResponse.load() != nullptr; }
    // Length in samples of the response the convolver is currently playing (0 before any load).
    int getCustomIrSize() const noexcept { return (int) cabinetConvolution.getCurrentIRSize(); }
    int getLastCabinetIndex() const noexcept { return lastCabinetIndex; }
    const std::array<float, ParamIDs::numEqBands>& getEqAppliedGains() const noexcept { return eqAppliedGains; }
    bool isEqActive() const noexcept;
    float getGateGain() const noexcept { return gateGain; }
    float getGateEnvelope() const noexcept { return gateEnvelope; }
    float getPreampGainLinear() const noexcept;
    float getDriveCompensationGain() const;
    float getLimiterThresholdDb() const;

    std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };

    juce::AudioProcessorValueTreeState parameterState;

    // Centre frequencies of the post-cabinet EQ bands, in band order.
    static constexpr std::array<float, ParamIDs::numEqBands> eqCentreFrequencies {
        31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f
    };

private:
    using Filter = juce::dsp::StateVariableTPTFilter<float>;

    // Cached handles of the parameters' atomic raw values, looked up once by ID.
    struct RawParameters
    {
        explicit RawParameters (juce::AudioProcessorValueTreeState&);
        std::atomic<float>* input; std::atomic<float>* output; std::atomic<float>* drive;
        std::atomic<float>* bass; std::atomic<float>* mid; std::atomic<float>* treble;
        std::atomic<float>* presence; std::atomic<float>* master; std::atomic<float>* gate;
        std::atomic<float>* power; std::atomic<float>* clean; std::atomic<float>* cabinet;
        std::atomic<float>* reverbMix; std::atomic<float>* reverbSize; std::atomic<float>* reverbDamping;
        std::atomic<float>* pedCompOn; std::atomic<float>* pedCompAmount; std::atomic<float>* pedCompSustain;
        std::atomic<float>* pedBoostOn; std::atomic<float>* pedBoostDrive; std::atomic<float>* pedBoostTone;
        std::atomic<float>* pedDistOn; std::atomic<float>* pedDistDrive; std::atomic<float>* pedDistTone;
        std::atomic<float>* pedDistLevel;
        std::atomic<float>* pedChorusOn; std::atomic<float>* pedChorusRate; std::atomic<float>* pedChorusDepth;
        std::atomic<float>* pedChorusMix;
        std::atomic<float>* pedDelayOn; std::atomic<float>* pedDelayTime; std::atomic<float>* pedDelayFeedback;
        std::atomic<float>* pedDelayMix;
        std::atomic<float>* pedReverbOn;
        std::array<std::atomic<float>*, ParamIDs::numEqBands> eqBands;
    };

    // A host may set a parameter to NaN; 0 lies inside every parameter's range.
    static float valueOf (const std::atomic<float>* p) noexcept
    {
        const float v = p->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : 0.0f;
    }
    static bool isOn (const std::atomic<float>* p) noexcept { return valueOf (p) > 0.5f; }
    int currentCabinetIndex() const noexcept { return (int) valueOf (raw.cabinet); }

    void processChunk (juce::AudioBuffer<float>& buffer);
    void applyNoiseGate (juce::AudioBuffer<float>& buffer);
    void applyInputSag (juce::AudioBuffer<float>& buffer);
    void applyDriveCompensation (juce::AudioBuffer<float>& buffer);
    void processCompressorPedal (juce::AudioBuffer<float>& buffer);
    template <typename PerSample>
    static void processStereo (juce::AudioBuffer<float>& buffer, PerSample&& perSample,
                               std::initializer_list<StereoFilters::TptFilter*> filters) noexcept;
    void processBoostPedal (juce::AudioBuffer<float>& buffer);
    void processDistortionPedal (juce::AudioBuffer<float>& buffer);
    void processChorusPedal (juce::AudioBuffer<float>& buffer);
    void processDelayPedal (juce::AudioBuffer<float>& buffer);
    void updateReverbSettings();
    void updateToneStack (double sampleRate);
    void prepareCabinet (const juce::dsp::ProcessSpec& spec);
    void preparePedals (const juce::dsp::ProcessSpec& spec);
    void setPreampFilters();
    bool sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept;
    void recoverFromNonFiniteState() noexcept;
    void storeOutputLevels (float left, float right) noexcept;
    void takeOfferedImpulseResponse() noexcept;
    void collectTakenImpulseResponses() noexcept;
    static void applyBlockGain (juce::AudioBuffer<float>& buffer, float gain) noexcept;
    static float onePoleCoefficient (float sampleRate, float seconds) noexcept;

    RawParameters raw;

    std::unique_ptr<HalfBandOversampler> oversampler;
    PreampChain preampChain;
    // Zero latency like the default construction, but beyond its first 2048 samples the response
    // is convolved in 2048-sample partitions: several times less work per block for long
    // responses. That tail is computed in one block out of every 2048 samples, which is then
    // the slowest block (the benchmark's worst-block column).
    juce::dsp::Convolution cabinetConvolution { juce::dsp::Convolution::NonUniform { 2048 } };
    juce::dsp::Gain<float> masterGain;
    StereoReverb reverbUnit;
    juce::dsp::Gain<float> outputGain;

    juce::dsp::Compressor<float> pedalCompressor;
    StereoFilters::TptFilter boostHighPass, boostLowPass, distortionLowPass;
    juce::dsp::Chorus<float> pedalChorus;
    juce::dsp::DelayLine<float> delayLineLeft { 192000 }, delayLineRight { 192000 };
    juce::dsp::Gain<float> pedalLevelCompensation;

    double preparedSampleRate = 44100.0;
    float inputSagEnvelope = 0.0f;

    // Bass, mid, treble and presence; lane 0 filters channel 0 and lane 1 channel 1.
    std::array<StereoFilters::Biquad, 4> toneStack;
    struct ToneStackInputs { float bass, mid, treble, presence; double sampleRate; };
    ToneStackInputs toneStackInputs { -1.0f, -1.0f, -1.0f, -1.0f, 0.0 };

    // The ten bands in order; lane 0 filters channel 0 and lane 1 channel 1.
    std::array<StereoFilters::Biquad, ParamIDs::numEqBands> eqFilters;
    std::array<float, ParamIDs::numEqBands> eqAppliedGains {};
    bool eqReady = false;

    CabinetChain cabinetChain;
    std::atomic<bool> customIrLoaded { false };

    // The convolver's load calls must come from the thread that runs it, so a decoded file
    // is offered here by the message thread and taken by the audio thread, wait-free. The
    // emptied holders go back through `takenImpulseResponses` to be freed off the audio thread.
    struct OfferedImpulseResponse { juce::AudioBuffer<float> samples; double sampleRate = 0.0; };
    std::atomic<OfferedImpulseResponse*> offeredImpulseResponse { nullptr };
    std::array<std::atomic<OfferedImpulseResponse*>, 4> takenImpulseResponses {};
    std::atomic<int> impulseResponsesAccepted { 0 };
    int lastCabinetIndex = -1;

    std::atomic<bool> isPrepared { false };
    bool reverbResetPending = true;
    // resetReverb() may run while audio plays; the clearing itself is done by the audio thread.
    std::atomic<bool> reverbClearRequested { false };

    float gateGain = 0.0f, gateEnvelope = 0.0f;
    float limiterEnvelope = 0.0f, limiterGain = 1.0f;

    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAmplifierProcessor)
};
