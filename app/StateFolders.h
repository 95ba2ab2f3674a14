#pragma once

#include <juce_core/juce_core.h>

// Where the app's state dialogs open. The factory presets are saved states installed with the
// program; they are there to be loaded, never written over.
namespace StateFolders
{
    // The factory presets installed with the program at `program`: presets\ beside the .exe on
    // Windows, PREFIX/share/brontal/presets for PREFIX/bin/brontal elsewhere (a link to the
    // program is followed to where it is installed).
    juce::File factoryPresets (const juce::File& program);

    // "Load a saved state...": the state file used last, or, before any was, the factory
    // presets when they are installed, or else `otherwise` (the user's documents).
    juce::File whereToLoad (const juce::String& lastStateFile, const juce::File& presets, const juce::File& otherwise);

    // "Save current state...": the state file used last, unless it is a factory preset, when
    // the dialog opens in `otherwise` instead.
    juce::File whereToSave (const juce::String& lastStateFile, const juce::File& presets, const juce::File& otherwise);
}
