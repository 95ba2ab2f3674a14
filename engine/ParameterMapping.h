#pragma once

#include "AmpChain.h"
#include "ParameterTable.h"

// How the knobs act on the sound: the one place that turns the parameters' values (in their
// own units: knob 0-10, dB, on/off, cabinet index) into each stage's settings in physical units.
namespace ParameterMapping
{
    AmpChain::Params map (const ParameterValues& values) noexcept;

    // The pieces that tests and the editor read on their own.
    float preampGainDb (float drive, float inputDb, bool clean) noexcept;
    float limiterThresholdDb (float drive, float inputDb, bool clean) noexcept;
    float driveCompensationGain (float drive, bool clean) noexcept;
    float masterDb (float masterKnobDb) noexcept;
    float gateThresholdDb (float gateKnobDb) noexcept;
    float pedalLevelCompensationDb (const ParameterValues& values) noexcept;
}
