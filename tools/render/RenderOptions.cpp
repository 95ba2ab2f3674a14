#include "RenderOptions.h"

#include "ParameterTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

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
    return "usage: brontal-render IN.wav OUT.wav [--state FILE] [--set ID=VALUE]... [--ir FILE.wav] "
           "[--block N] [--no-tail] [--save-state FILE] | --list-params | --save-state FILE [--state FILE] [--set ID=VALUE]...";
}

ParsedOptions parseRenderArguments (const juce::StringArray& args, const juce::File& cwd)
{
    RenderOptions options;
    juce::StringArray positional;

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
        else if (arg == "--state" || arg == "--ir" || arg == "--save-state")
        {
            if (! needValue (value))
                return fail (arg + " needs a file name");

            if (arg == "--state")      options.stateFile = resolve (value);
            else if (arg == "--ir")    options.impulseResponse = resolve (value);
            else                       options.saveStateTo = resolve (value);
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

    if (positional.isEmpty() && options.saveStateTo.has_value())
    {
        options.mode = RenderOptions::Mode::saveStateOnly;
        return { options, {} };
    }

    if (positional.size() != 2)
        return fail (renderUsage());

    options.input = resolve (positional[0]);
    options.output = resolve (positional[1]);

    if (! options.input.existsAsFile())
        return fail ("cannot read input '" + positional[0] + "': no such file");
    if (std::error_code error; ! std::filesystem::is_regular_file (options.input.getFullPathName().toStdString(), error))
        return fail ("input '" + positional[0] + "' is not a regular file");

    const auto sameFile = [] (const juce::File& a, const juce::File& b)
    {
        return a.getLinkedTarget().getFullPathName() == b.getLinkedTarget().getFullPathName();
    };

    if (sameFile (options.input, options.output))
        return fail ("output must not be the input file '" + positional[0] + "'");
    if (options.output.isDirectory())
        return fail ("output '" + positional[1] + "' is a directory");
    if (! options.output.getParentDirectory().isDirectory())
        return fail ("cannot write output '" + positional[1] + "': its folder does not exist");

    return { options, {} };
}
