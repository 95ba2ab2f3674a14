#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What juce::dsp::Convolution does to a response before convolving with it, step by step and
// with the same arithmetic, so that a response sounds the same through either convolver.
namespace ImpulseResponseShaping
{
    // The first one or two channels; an empty buffer becomes a one-sample unit impulse.
    juce::AudioBuffer<float> fitChannels (const juce::AudioBuffer<float>& response, bool stereo);

    // Drops the leading and trailing samples below -80 dB on every channel (at least one left).
    juce::AudioBuffer<float> trim (const juce::AudioBuffer<float>& response);

    // To `playingRate` with the framework's resampling source (its low-pass when going down).
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double responseRate, double playingRate);

    // Scales every channel by 0.125 over the root of the largest channel energy.
    void normalise (juce::AudioBuffer<float>& response);
}
