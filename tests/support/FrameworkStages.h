/*
 * Wraps the framework's chorus and delay lines in structs driven by the pedals' own parameter
 * structs, and builds the cabinet and preamp from processor chains. In the two structs
 * setParameters only stores the values; process hands them to the framework objects at the start
 * of the next block, and prepare has to come before it. The chains are plain type aliases set up
 * by free functions. setUp prepares its chain itself, while voice only writes types, coefficients
 * and cutoffs and leaves preparing to the caller.
 */
#pragma once

// Stages built from the framework's own classes, each doing what one of the engine's stages
// does: the tests compare the engine's stages against them and the benchmarks time them in
// their place. Each has the interface of the stage it stands for.
#include "cabinet/CabinetVoicings.h"
#include "dsp/Waveshapers.h"
#include "pedals/chorus/ChorusPedal.h"
#include "pedals/delay/DelayPedal.h"
#include "preamp/Preamp.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace framework_stages
{
struct FrameworkChorus
{
    void prepare (const juce::dsp::ProcessSpec& spec) { chorus.prepare (spec); }
    void reset() { chorus.reset(); }
    void setParameters (const ChorusPedal::Params& p) { params = p; }

    void process (juce::dsp::AudioBlock<float> block)
    {
        // All five values are passed on for every block, so a change made through setParameters
        // takes effect at the next block boundary and not within one.
        chorus.setRate (params.rateHz);
        chorus.setDepth (params.depth);
        chorus.setCentreDelay (params.centreDelayMs);
        chorus.setFeedback (params.feedback);
        chorus.setMix (params.mix);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    ChorusPedal::Params params;
    juce::dsp::Chorus<float> chorus;
};

struct FrameworkDelay
{
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        auto monoSpec = spec;
        // Each side has its own one-channel line, which is why process addresses channel 0 of
        // both.
        monoSpec.numChannels = 1;
        for (auto* line : { &left, &right })
        {
            // One second of delay at the current rate, for example 48000 samples at 48 kHz. A
            // longer time set in the parameters is beyond what the line can hold.
            line->setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate));
            line->prepare (monoSpec);
            line->reset();
        }
    }

    void reset() { left.reset(); right.reset(); }
    void setParameters (const DelayPedal::Params& p) { params = p; }

    void process (juce::dsp::AudioBlock<float> block)
    {
        const float feedback = params.feedback, wet = params.mix, dry = 1.0f - params.mix;
        // For example 500 ms at 48 kHz gives 500 * 0.001 * 48000 = 24000 samples. The value may be
        // fractional; the default line type interpolates linearly.
        const auto delaySamples = (float) (params.timeMs * 0.001 * sampleRate);
        left.setDelay (delaySamples);
        right.setDelay (delaySamples);

        // Channel 0 is fetched below, so a block without channels or samples has to leave here;
        // the new delay time is already set by then.
        if (block.getNumSamples() == 0 || block.getNumChannels() == 0)
            return;

        float* l = block.getChannelPointer (0);
        if (block.getNumChannels() >= 2)
        {
            float* r = block.getChannelPointer (1);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                // Reading before writing lets the delayed sample feed back into the push of the
                // same step. The push also has to come before l[i] and r[i] are overwritten, or
                // the mixed output would enter the line instead of the dry input.
                const float yL = left.popSample (0);
                const float yR = right.popSample (0);
                left.pushSample (0, l[i] + feedback * yL);
                right.pushSample (0, r[i] + feedback * yR);
                l[i] = wet * yL + dry * l[i];
                r[i] = wet * yR + dry * r[i];
            }
        }
        else
        {
            // A mono block uses the left line only; the right one neither reads nor advances.
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                const float y = left.popSample (0);
                left.pushSample (0, l[i] + feedback * y);
                l[i] = wet * y + dry * l[i];
            }
        }
    }

    DelayPedal::Params params;
    double sampleRate = 44100.0;
    // The capacity given here only holds until prepare sets one second at the actual rate.
    juce::dsp::DelayLine<float> left { 192000 }, right { 192000 };
};

// The cabinet voicing as a chain of the framework's filters.
using Svf = juce::dsp::StateVariableTPTFilter<float>;
using PeakFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using ReferenceCabinet = juce::dsp::ProcessorChain<Svf, PeakFilter, PeakFilter, PeakFilter, PeakFilter, Svf, Svf>;

inline std::array<float, 6> peakCoefficients (double rate, const CabinetVoicing::Peak& p)
{
    // The framework expects a linear gain: +6 dB becomes 10^(6/20), about 2.0, and 0 dB becomes 1,
    // a flat filter. The result is the six raw terms b0 to a2; assigning them to a filter's state
    // divides them by a0.
    return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (rate, p.frequency, p.q,
                                                                      std::pow (10.0f, p.gainDb / 20.0f));
}

inline void voice (ReferenceCabinet& c, const CabinetVoicing& v, double rate)
{
    c.get<0>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
    c.get<0>().setCutoffFrequency (v.highPassHz);
    *c.get<1>().state = peakCoefficients (rate, v.peaks[0]);
    *c.get<2>().state = peakCoefficients (rate, v.peaks[1]);
    *c.get<3>().state = peakCoefficients (rate, v.peaks[2]);
    *c.get<4>().state = peakCoefficients (rate, v.peaks[3]);
    // These two filters keep their default type, low-pass, and default resonance. With the same
    // cutoff in series they fall twice as steeply as one alone, 24 dB per octave.
    c.get<5>().setCutoffFrequency (v.lowPassHz);
    c.get<6>().setCutoffFrequency (v.lowPassHz);
}

// The preamp as the framework's chain of Gain, StateVariableTPTFilter and WaveShaper over
// the scalar shaper functions.
using Shaper = juce::dsp::WaveShaper<float, float (*) (float)>;
using ReferencePreamp = juce::dsp::ProcessorChain<juce::dsp::Gain<float>, Svf, Shaper, Svf, Shaper, Svf, Shaper>;

inline void setUp (ReferencePreamp& chain, const juce::dsp::ProcessSpec& setup, float gainDb)
{
    chain.get<2>().functionToUse = &Waveshapers::soft;
    chain.get<4>().functionToUse = &Waveshapers::exponential;
    chain.get<6>().functionToUse = &Waveshapers::hard;
    // Preparing comes before the cutoffs so that the filters compute their coefficients from the
    // real sample rate.
    chain.prepare (setup);
    // Without a ramp the gain set next applies in full from the first sample, so no fade-in
    // distorts a comparison.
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
} // namespace framework_stages
