#pragma once

#include "cabinet/Cabinet.h"
#include "drive/DriveCompensation.h"
#include "eq/PostCabinetEq.h"
#include "gate/NoiseGate.h"
#include "input/InputStages.h"
#include "limiter/InputLimiter.h"
#include "pedals/Pedalboard.h"
#include "preamp/Preamp.h"
#include "reverb/RoomReverb.h"
#include "sag/InputSag.h"
#include "tonestack/ToneStack.h"

// The whole rig in signal order. Knows nothing of hosts or parameters: it takes each stage's
// settings in physical units and processes blocks of at most the prepared size and channels.
class AmpChain
{
public:
    struct Params
    {
        Pedalboard::Params pedals;
        NoiseGate::Params gate;
        InputLimiter::Params limiter;
        Preamp::Params preamp;
        Cabinet::Params cabinet;
        PostCabinetEq::Params eq;
        ToneStack::Params toneStack;
        DriveCompensation::Params driveCompensation;
        float masterDb = 0.0f;
        RoomReverb::Params reverb;
        float outputDb = 0.0f;
    };

    AmpChain();

    // Allocates: call off the audio thread. The stages whose design depends on their settings
    // (cabinet, EQ) are designed for `current`.
    void prepare (const juce::dsp::ProcessSpec& spec, const Params& current);
    // Every stage's state back to silence, as after preparation.
    void reset() noexcept;
    void setParameters (const Params& params) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    bool isPrepared() const noexcept { return preamp.isPrepared(); }
    float getLatencyInSamples() const noexcept { return preamp.getLatencyInSamples(); }

    // The stages the processor's message-thread operations reach.
    Cabinet& getCabinet() noexcept { return cabinet; }
    const Cabinet& getCabinet() const noexcept { return cabinet; }
    PostCabinetEq& getEq() noexcept { return eq; }
    RoomReverb& getReverb() noexcept { return reverb; }

private:
    // The steps of process() that run a stage on the whole block under their own names.
    void processPedals (juce::dsp::AudioBlock<float> block) noexcept;
    // Gate, sag and limiter, frame by frame in one loop: each frame passes all three before the
    // next, as if each had run on the whole block in turn.
    void inputStages (juce::dsp::AudioBlock<float> block) noexcept;
    // Cabinet, equaliser and tone stack.
    void cabinetToToneStack (juce::dsp::AudioBlock<float> block) noexcept;

    Pedalboard pedals;
    NoiseGate gate;
    InputSag sag;
    InputLimiter limiter;
    Preamp preamp;
    Cabinet cabinet;
    PostCabinetEq eq;
    ToneStack toneStack;
    DriveCompensation driveCompensation;
    juce::dsp::Gain<float> masterGain;
    RoomReverb reverb;
    juce::dsp::Gain<float> outputGain;
};
