#include "RenderOptions.h"

#include "ParameterTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace
{
ParsedOptions fail (const juce::String& message)
{
    return { std::nullopt, message };
}

const ParameterSpec* findSpec (const juce::String& id)
{
    for (const auto& spec : ParameterTable::specs())
        if (id == spec.id)
            return &spec;
    return nullptr;
}

juce::String allIds()
{
    juce::StringArray ids;
    for (const auto& spec : ParameterTable::specs())
        ids.add (spec.id);
    return ids.joinIntoString (", ");
}

// A whole-string decimal number, nothing else (no "12abc", no "nan", no empty text).
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String describeRange (const ParameterSpec& spec)
{
    if (spec.kind == ParameterKind::boolean)
        return "0 or 1";
    if (spec.kind == ParameterKind::choice)
        return "a whole number from " + juce::String ((int) spec.minimum) + " to " + juce::String ((int) spec.maximum);
    return juce::String (spec.minimum) + " to " + juce::String (spec.maximum);
}

bool isValidValue (const ParameterSpec& spec, double value)
{
    if (spec.kind == ParameterKind::boolean)
        return value == 0.0 || value == 1.0;
    if (spec.kind == ParameterKind::choice)
        return value == std::floor (value) && value >= spec.minimum && value <= spec.maximum;
    return value >= spec.minimum && value <= spec.maximum;
}
// The inputs are only checked when their turn comes: a bad one fails alone. What would make
// two renders write one file is refused before anything starts.
ParsedOptions finishBatch (RenderOptions options, const juce::StringArray& inputs, const juce::String& folderText,
                           const juce::File& cwd)
{
    options.mode = RenderOptions::Mode::batch;
    options.outputFolder = cwd.getChildFile (folderText);

    if (! options.outputFolder.isDirectory())
        return fail ("output folder '" + folderText + "' does not exist");
    if (inputs.isEmpty())
        return fail ("--out-dir needs at least one input file");

    std::map<juce::String, juce::String> claimed; // output path -> the input that writes it
    for (const auto& text : inputs)
    {
        const auto input = cwd.getChildFile (text);
        const auto output = batchOutputFor (options.outputFolder, input).getFullPathName();
        if (const auto earlier = claimed.find (output); earlier != claimed.end())
            return fail ("'" + earlier->second + "' and '" + text + "' would both be written to '" + output + "'");
        claimed.emplace (output, text);

        options.inputs.add (input);
        options.inputArguments.add (text);
    }
    return { options, {} };
}
} // namespace

std::optional<juce::StringArray> commandLineArguments (int argc, const char* const* argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        const auto length = std::strlen (argv[i]);
        if (length > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (argv[i], (int) length))
            return std::nullopt;
        args.add (juce::String::fromUTF8 (argv[i], (int) length));
    }
    return args;
}

juce::String renderUsage()
{
    return "usage: brontal-render IN OUT.wav [--state FILE] [--set ID=VALUE]... [--ir FILE.wav] [--block N] [--no-tail] "
           "[--keep-latency] [--save-state FILE] | --out-dir DIR IN... [--jobs N] [same options] | --list-params "
           "| --save-state FILE [--state FILE] [--set ID=VALUE]... | --version";
}

juce::String renderHelp()
{
    return "usage: brontal-render IN OUT.wav [options]\n"
           "       brontal-render --out-dir DIR IN... [--jobs N] [options]\n"
           "       brontal-render --list-params\n"
           "       brontal-render --save-state FILE [--state FILE] [--set ID=VALUE]...\n"
           "\n"
           "Runs the amplifier over a recording at the recording's sample rate and writes stereo\n"
           "32-bit float WAV. The latency the amplifier reports to hosts (60 samples) is removed from\n"
           "the start of the output, so the render lines up with the input as a DAW's bounce does;\n"
           "the output keeps the input's length plus the 3 s tail.\n"
           "\n"
           "  --state FILE       start from a saved state\n"
           "  --set ID=VALUE     set a parameter in its own units (see --list-params); repeatable\n"
           "  --ir FILE.wav      load an impulse response and select \"Custom IR\"\n"
           "  --block N          block size in samples, 1 to 65536 (default 512)\n"
           "  --no-tail          end with the input instead of adding the tail\n"
           "  --keep-latency     keep the reported latency: the raw delay, as the plug-in plays it\n"
           "  --save-state FILE  also write the state that was rendered with\n"
           "  --out-dir DIR      render every IN to DIR/<its name>.wav, several at a time\n"
           "  --jobs N           renders at a time with --out-dir (default: one per core)\n"
           "  --list-params      print each parameter's ID, name, kind, minimum, maximum, default\n"
           "  --version          print the version and exit\n"
           "\n"
           "An output file appears only once its render succeeded. Exit status: 0 when everything\n"
           "rendered; 1 when the render failed and 2 for a command-line error; with --out-dir, the\n"
           "number of files that failed (at most 100), or 255 when nothing could start: a wrong\n"
           "command line, or a --state or --ir file that every render would share.";
}

juce::String checkRenderPaths (const juce::File& input, const juce::File& output,
                               const juce::String& inputText, const juce::String& outputText)
{
    if (! input.existsAsFile())
        return "cannot read input '" + inputText + "': no such file";
    if (std::error_code error; ! std::filesystem::is_regular_file (input.getFullPathName().toStdString(), error))
        return "input '" + inputText + "' is not a regular file";

    const auto sameFile = [] (const juce::File& a, const juce::File& b)
    {
        return a.getLinkedTarget().getFullPathName() == b.getLinkedTarget().getFullPathName();
    };

    if (sameFile (input, output))
        return "output must not be the input file '" + inputText + "'";
    if (output.isDirectory())
        return "output '" + outputText + "' is a directory";
    if (! output.getParentDirectory().isDirectory())
        return "cannot write output '" + outputText + "': its folder does not exist";
    return {};
}

juce::File batchOutputFor (const juce::File& outputFolder, const juce::File& input)
{
    return outputFolder.getChildFile (input.getFileNameWithoutExtension() + ".wav");
}

ParsedOptions parseRenderArguments (const juce::StringArray& args, const juce::File& cwd)
{
    RenderOptions options;
    juce::StringArray positional;
    juce::String outputFolderText;

    auto resolve = [&cwd] (const juce::String& path) { return cwd.getChildFile (path); };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        auto needValue = [&] (juce::String& value) -> bool
        {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return false;
            value = args[++i];
            return true;
        };

        juce::String value;

        if (arg == "--list-params")
        {
            options.mode = RenderOptions::Mode::listParameters;
        }
        else if (arg == "--no-tail")
        {
            options.appendTail = false;
        }
        else if (arg == "--keep-latency")
        {
            options.keepLatency = true;
        }
        else if (arg == "--state" || arg == "--ir" || arg == "--save-state")
        {
            if (! needValue (value))
                return fail (arg + " needs a file name");

            if (arg == "--state")      options.stateFile = resolve (value);
            else if (arg == "--ir")    options.impulseResponse = resolve (value);
            else                       options.saveStateTo = resolve (value);
        }
        else if (arg == "--out-dir")
        {
            if (! needValue (value))
                return fail ("--out-dir needs a folder");
            outputFolderText = value;
        }
        else if (arg == "--jobs")
        {
            if (! needValue (value))
                return fail ("--jobs needs a number");

            const auto number = parseNumber (value);
            if (! number || *number != std::floor (*number) || *number < 1 || *number > 1024)
                return fail ("--jobs must be a whole number from 1 to 1024, not '" + value + "'");
            options.jobs = (int) *number;
        }
        else if (arg == "--block")
        {
            if (! needValue (value))
                return fail ("--block needs a number of samples");

            const auto number = parseNumber (value);
            if (! number || *number != std::floor (*number) || *number < 1 || *number > 65536)
                return fail ("--block must be a whole number from 1 to 65536, not '" + value + "'");
            options.blockSize = (int) *number;
        }
        else if (arg == "--set")
        {
            if (! needValue (value) || ! value.containsChar ('='))
                return fail ("--set needs ID=VALUE");

            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = value.fromFirstOccurrenceOf ("=", false, false);
            const auto* spec = findSpec (id);

            if (spec == nullptr)
                return fail ("unknown parameter '" + id + "'; valid IDs: " + allIds());

            const auto number = parseNumber (text);
            if (! number)
                return fail ("value for " + id + " is not a number: '" + text + "'");
            if (! isValidValue (*spec, *number))
                return fail ("value for " + id + " must be " + describeRange (*spec) + ", not " + text.trim());

            options.settings.emplace_back (id, (float) *number);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            return fail ("unknown option '" + arg + "'");
        }
        else
        {
            positional.add (arg);
        }
    }

    if (options.mode == RenderOptions::Mode::listParameters)
        return { options, {} };

    if (outputFolderText.isNotEmpty())
        return finishBatch (options, positional, outputFolderText, cwd);
    if (options.jobs != 0)
        return fail ("--jobs needs --out-dir");

    if (positional.isEmpty() && options.saveStateTo.has_value())
    {
        options.mode = RenderOptions::Mode::saveStateOnly;
        return { options, {} };
    }

    if (positional.size() != 2)
        return fail (renderUsage());

    options.input = resolve (positional[0]);
    options.output = resolve (positional[1]);

    if (const auto problem = checkRenderPaths (options.input, options.output, positional[0], positional[1]); problem.isNotEmpty())
        return fail (problem);

    return { options, {} };
}
