#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

// The files each ecosystem reads a factory preset from, made from the bank. Nothing here
// depends on the time, the machine or the order of a folder listing: the same bank gives the
// same bytes.
namespace PresetFiles
{
    // The file name every format uses, without its extension.
    juce::String fileStem (const FactoryPreset&);

    // A VST3 preset file: the 'VST3' header (version 1, the processor's class ID as 32 ASCII
    // hex digits, the chunk list's offset), the component state ('Comp': the plug-in's own
    // state block), the controller state ('Cont': empty, the plug-in's controller keeps none,
    // as a host saving it writes), the preset's description ('Info', XML), then the chunk list.
    juce::MemoryBlock vst3Preset (const FactoryPreset&, const juce::MemoryBlock& state);

    // The processor's class ID as a VST3 preset file writes it.
    juce::String vst3ClassId();

    // The LV2 presets' URIs and their Turtle: presets.ttl holds every preset's state, the
    // manifest names each preset and points to presets.ttl.
    juce::String lv2PresetUri (const FactoryPreset&);
    juce::String lv2PresetsTurtle();
    // The bundle's manifest with the bank's presets in place of any it listed before (the
    // framework lists its one program, whose preset restores nothing).
    juce::String lv2ManifestWithPresets (const juce::String& manifest);
}
