#pragma once

#include "AmpChain.h"
#include "ParameterTable.h"

// How the knobs act on the sound: the one place that turns the parameters' values (in their
// own units: knob 0-10, dB, on/off, cabinet index) into each stage's settings in physical units.
namespace ParameterMapping
{
    AmpChain::Params map (const ParameterValues& values) noexcept;

    // The gain the pedalboard takes back for the level its pedals add (-36 to +6 dB).
    float getPedalLevelCompensationDb (const ParameterValues& values) noexcept;
}
