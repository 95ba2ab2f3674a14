#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What the user asked brontal-render to do, parsed from the command line.
struct RenderOptions
{
    enum class Mode { render, batch, listParameters, listPresets, saveStateOnly };

    Mode mode = Mode::render;
    juce::File input, output;
    std::optional<juce::File> stateFile, impulseResponse, saveStateTo;
    juce::String preset; // --preset: a factory preset's name, as the bank spells it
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

// Where batch mode writes the render of `input`.
juce::File batchOutputFor (const juce::File& outputFolder, const juce::File& input);

// Where writing to `file` lands: a symbolic link is followed to the file it names, as shell
// redirection and cp do, so that the link stays a link. Nothing need exist yet.
juce::File whereWritten (const juce::File& file);

// True when both name one existing file (through links, hard links, other spellings), or
// when both would be written to one place.
bool sameFile (const juce::File& a, const juce::File& b);

// A file the renderer reads; no output may be it. `role` names it for messages, as typed:
// "the input file 'dry.wav'".
struct ReadFile
{
    juce::File file;
    juce::String role;
};

// Why `output` cannot be written, before anything is: it is one of `reads`, an existing
// directory, device, pipe or socket, or its folder is missing. `what` starts each message
// ("output", "--save-state"), `text` is the path as typed. Nothing when it can be written.
juce::String checkOutputFile (const juce::File& output, const juce::String& what, const juce::String& text,
                              const std::vector<ReadFile>& reads);

// Why `input` cannot be rendered to `output` before either is opened (missing input, a
// folder, the output being the input or one of `otherReads`...), or nothing. The texts name
// the paths as typed.
juce::String checkRenderPaths (const juce::File& input, const juce::File& output,
                               const juce::String& inputText, const juce::String& outputText,
                               const std::vector<ReadFile>& otherReads = {});

// --jobs is never more than this, however large the machine.
constexpr int maxRenderJobs = 1024;

// How many renders a machine with `cores` cores and `megabytes` of memory (0: unknown) can
// run at once: at least one.
int jobLimit (int cores, juce::int64 megabytes);
// The same for this machine, and the default number of jobs (one per core, within it).
int maximumJobs();
int defaultJobs();

// argv[1..] as text, or nothing when an argument is not valid UTF-8 (the framework's strings
// overrun their buffers on such bytes; a Latin-1 file name is enough to produce them).
std::optional<juce::StringArray> commandLineArguments (int argc, const char* const* argv);
