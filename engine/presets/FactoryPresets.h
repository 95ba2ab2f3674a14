#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The rigs Brontal ships as starting sounds. They live outside the processor (it keeps its one
// program): each becomes a state file, an LV2 preset and a VST3 preset file, all made from
// FactoryPresets::bank() by tools/presets.
struct FactoryPreset
{
    const char* name;        // also the file name: letters, digits, spaces and '-' only
    const char* description; // one line
    // Only the parameters that differ from the table's defaults, in their own units.
    std::vector<std::pair<const char*, float>> changes;
};

namespace FactoryPresets
{
    // The bank in the order hosts list it; the first entry is the defaults, "Default Rig".
    const std::vector<FactoryPreset>& bank();

    // The preset of this name, ignoring case, or nullptr.
    const FactoryPreset* find (const juce::String& name);

    // Every parameter's value in the preset.
    ParameterValues valuesOf (const FactoryPreset&);

    // The state block the processor saves with the preset's values: what "Load a saved state..."
    // and --state read, byte for byte the same each time.
    juce::MemoryBlock stateOf (const FactoryPreset&);
}
