#pragma once

#include "boost/BoostPedal.h"
#include "chorus/ChorusPedal.h"
#include "compressor/CompressorPedal.h"
#include "delay/DelayPedal.h"
#include "distortion/DistortionPedal.h"

// The pedals in their fixed order (compressor, boost, distortion, chorus, delay), each only
// while switched on, then one gain that keeps the board from flooding the preamp.
class Pedalboard
{
public:
    struct Params
    {
        bool compressorOn = false, boostOn = false, distortionOn = false, chorusOn = false, delayOn = false;
        CompressorPedal::Params compressor;
        BoostPedal::Params boost;
        DistortionPedal::Params distortion;
        ChorusPedal::Params chorus;
        DelayPedal::Params delay;
        float levelCompensationDb = 0.0f;
    };

    static constexpr double levelRampSeconds = 0.05;

    Pedalboard();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setParameters (const Params& newParams) noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Params params;
    CompressorPedal pedalCompressor;
    BoostPedal boost;
    DistortionPedal distortion;
    ChorusPedal pedalChorus;
    DelayPedal delay;
    juce::dsp::Gain<float> pedalLevelCompensation;
};
