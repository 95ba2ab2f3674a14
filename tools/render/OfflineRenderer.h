#pragma once

#include "RenderOptions.h"

#include <functional>

struct RenderOutcome
{
    bool ok = false;
    juce::String error; // one line when ok is false
    juce::String notice; // one line worth telling even when ok is true (an input cut short)
};

// Runs the same processor the app runs over options.input into options.output, or writes a
// state file. Output files are replaced only once complete. Several may run at once, on
// threads of their own.
RenderOutcome runRenderer (const RenderOptions& options, const std::function<void (double)>& progress);

// Applies the state file, the response and the settings to a processor of its own and writes
// --save-state: what every file of a batch shares, checked once.
RenderOutcome applySharedSettings (const RenderOptions& options);

juce::String listParameters();
// Each factory preset's name and description, tab-separated, one a line, in bank order.
juce::String listPresets();
