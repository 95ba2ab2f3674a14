#pragma once

#include "RenderOptions.h"

#include <functional>

struct RenderOutcome
{
    bool ok = false;
    juce::String error; // one line when ok is false
};

// Runs the same processor the app runs over a file, or lists the parameters, or writes a
// state file. Output files are replaced only once complete.
RenderOutcome runRenderer (const RenderOptions& options, const std::function<void (double)>& progress);

juce::String listParameters();
