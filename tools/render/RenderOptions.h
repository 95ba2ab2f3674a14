#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What the user asked brontal-render to do, parsed from the command line.
struct RenderOptions
{
    enum class Mode { render, listParameters, saveStateOnly };

    Mode mode = Mode::render;
    juce::File input, output;
    std::optional<juce::File> stateFile, impulseResponse, saveStateTo;
    std::vector<std::pair<juce::String, float>> settings; // --set ID=VALUE, in order
    int blockSize = 512;
    bool appendTail = true;
};

struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error; // one line, set when options is empty
};

// Checks everything that can be checked without touching the files' contents: flags, numbers,
// parameter IDs and ranges, input and output paths.
ParsedOptions parseRenderArguments (const juce::StringArray& args, const juce::File& workingDirectory);

juce::String renderUsage();

// argv[1..] as text, or nothing when an argument is not valid UTF-8 (the framework's strings
// overrun their buffers on such bytes; a Latin-1 file name is enough to produce them).
std::optional<juce::StringArray> commandLineArguments (int argc, const char* const* argv);
