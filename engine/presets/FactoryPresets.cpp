/*
 * Looks presets up in the bank, lays a preset's short list of changes over the table's defaults,
 * and runs the resulting full set of values through a temporary processor to get the state block.
 */
#include "FactoryPresets.h"

#include "VirtualAmplifierProcessor.h"

const FactoryPreset* FactoryPresets::find (const juce::String& name)
{
    for (const auto& preset : bank())
        if (name.equalsIgnoreCase (preset.name))
            return &preset;
    return nullptr;
}

ParameterValues FactoryPresets::valuesOf (const FactoryPreset& preset)
{
    auto values = ParameterValues::defaults();
    for (const auto& [id, value] : preset.changes)
    {
        const auto* spec = ParameterTable::find (id);
        jassert (spec != nullptr);
        // The index is the spec's distance from the start of the table. An id the table doesn't
        // know stops a debug build and is skipped in a release build.
        if (spec != nullptr)
            values.set ((ParamIndex) (spec - ParameterTable::specs().data()), value);
    }
    return values;
}

juce::MemoryBlock FactoryPresets::stateOf (const FactoryPreset& preset)
{
    // Saved by the processor itself, so a preset is exactly a state the user could have saved.
    VirtualAmplifierProcessor processor;
    const auto values = valuesOf (preset);
    for (size_t i = 0; i < ParameterTable::specs().size(); ++i)
        if (auto* parameter = processor.parameterState.getParameter (ParameterTable::specs()[i].id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[(ParamIndex) i]));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
