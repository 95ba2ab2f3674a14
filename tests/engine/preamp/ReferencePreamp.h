#pragma once

#include "FrameworkEquivalence.h"

#include "dsp/Waveshapers.h"
#include "preamp/PreampChain.h"

namespace stage_testing
{
// The preamp as the framework's chain of Gain, StateVariableTPTFilter and WaveShaper over
// the scalar shaper functions.
using Svf = juce::dsp::StateVariableTPTFilter<float>;
using Shaper = juce::dsp::WaveShaper<float, float (*) (float)>;
using ReferencePreamp = juce::dsp::ProcessorChain<juce::dsp::Gain<float>, Svf, Shaper, Svf, Shaper, Svf, Shaper>;

inline void setUp (ReferencePreamp& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.get<2>().functionToUse = &Waveshapers::soft;
    chain.get<4>().functionToUse = &Waveshapers::exponential;
    chain.get<6>().functionToUse = &Waveshapers::hard;
    chain.prepare (setup);
    chain.get<0>().setRampDurationSeconds (0.0);
    chain.get<0>().setGainDecibels (gainDb);
    chain.get<1>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
    chain.get<1>().setCutoffFrequency (Preamp::highPassHz);
    chain.get<1>().setResonance (Preamp::highPassResonance);
    chain.get<3>().setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    chain.get<3>().setCutoffFrequency (Preamp::lowPassAHz);
    chain.get<5>().setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    chain.get<5>().setCutoffFrequency (Preamp::lowPassBHz);
}

inline void setUp (PreampChain& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.prepare (setup);
    chain.setGainDecibels (gainDb);
    Preamp::configureFilters (chain);
}
} // namespace stage_testing
