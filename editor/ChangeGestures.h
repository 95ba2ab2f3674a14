#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Changes made by buttons reach the host wrapped in change gestures, as a knob drag does, so
// hosts record them as automation.
namespace ChangeGestures
{
    // Sets one parameter to a normalised value as a gesture of its own.
    void setAsGesture (juce::AudioProcessorParameter&, float normalisedValue);

    // Begins a gesture on every parameter given and ends them all when it goes out of scope.
    class Scope
    {
    public:
        explicit Scope (const juce::Array<juce::AudioProcessorParameter*>& parameters);
        ~Scope();

    private:
        juce::Array<juce::AudioProcessorParameter*> parameters;

        JUCE_DECLARE_NON_COPYABLE (Scope)
    };
}
