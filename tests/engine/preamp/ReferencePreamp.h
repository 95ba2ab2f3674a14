/*
 * Gives the production chain a setUp with the same arguments as the reference's, so tests prepare
 * both alike from one spec and gain.
 */
#pragma once

#include "FrameworkEquivalence.h"
#include "FrameworkStages.h"

#include "dsp/Waveshapers.h"
#include "preamp/PreampChain.h"

namespace stage_testing
{
using framework_stages::ReferencePreamp;
using framework_stages::setUp;

inline void setUp (PreampChain& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.prepare (setup);
    chain.setGainDecibels (gainDb);
    Preamp::configureFilters (chain);
}
} // namespace stage_testing
