#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What the user asked brontal-render to do, parsed from the command line.
struct RenderOptions
{
    enum class Mode { render, batch, listParameters, saveStateOnly };

    Mode mode = Mode::render;
    juce::File input, output;
    std::optional<juce::File> stateFile, impulseResponse, saveStateTo;
    std::vector<std::pair<juce::String, float>> settings; // --set ID=VALUE, in order
    int blockSize = 512;
    bool appendTail = true;
    bool keepLatency = false; // leave the reported latency at the start of the output

    // Batch mode (--out-dir): each input becomes DIR/<its name>.wav; `inputArguments` holds
    // the inputs as they were typed, for messages.
    juce::File outputFolder;
    juce::Array<juce::File> inputs;
    juce::StringArray inputArguments;
    int jobs = 0; // 0: one per core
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
juce::String renderHelp();

// Why `input` cannot be rendered to `output` before either is opened (missing input, a
// folder, the output being the input...), or nothing. The texts name the paths as typed.
juce::String checkRenderPaths (const juce::File& input, const juce::File& output,
                               const juce::String& inputText, const juce::String& outputText);

// Where batch mode writes the render of `input`.
juce::File batchOutputFor (const juce::File& outputFolder, const juce::File& input);

// argv[1..] as text, or nothing when an argument is not valid UTF-8 (the framework's strings
// overrun their buffers on such bytes; a Latin-1 file name is enough to produce them).
std::optional<juce::StringArray> commandLineArguments (int argc, const char* const* argv);
