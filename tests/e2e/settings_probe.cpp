// Test helper: reads or edits the processor state stored in the app's settings file.
//   settings_probe read FILE ID        prints the parameter's value from "filterState"
//   settings_probe set FILE ID VALUE   stores a state with that one value changed
#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 4)
        return 2;

    const juce::String command (argv[1]), id (argv[3]);
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (juce::File (juce::String (argv[2])), options);

    VirtualAmplifierProcessor processor;
    juce::MemoryBlock state;
    const bool hasState = state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0;
    if (hasState)
        processor.setStateInformation (state.getData(), (int) state.getSize());

    auto* parameter = processor.parameterState.getParameter (id);
    if (parameter == nullptr)
        return 2;

    if (command == "read")
    {
        if (! hasState)
            return 3;
        std::printf ("%g\n", (double) processor.parameterState.getRawParameterValue (id)->load());
        return 0;
    }

    if (command == "set" && argc == 5)
    {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::String (argv[4]).getFloatValue()));
        juce::MemoryBlock updated;
        processor.getStateInformation (updated);
        settings.setValue ("filterState", updated.toBase64Encoding());
        return settings.saveIfNeeded() ? 0 : 1;
    }

    return 2;
}
