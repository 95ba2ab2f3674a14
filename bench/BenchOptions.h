#pragma once

// The benchmarks' command lines: "--name value" pairs over a table of defaults, and
// comma-separated lists of numbers.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <map>
#include <vector>

namespace BenchOptions
{
using Options = std::map<juce::String, juce::String>;

// Fills `options`, which holds every known option with its default. An unknown option or one
// without a value gets a one-line error on stderr and false.
inline bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i += 2)
    {
        if (options.count (argv[i]) == 0)
        {
            std::fprintf (stderr, "unknown option %s\n", argv[i]);
            return false;
        }
        if (i + 1 == argc)
        {
            std::fprintf (stderr, "option %s needs a value\n", argv[i]);
            return false;
        }
        options[argv[i]] = argv[i + 1];
    }
    return true;
}

inline std::vector<double> parseList (const juce::String& text)
{
    std::vector<double> values;
    for (auto& token : juce::StringArray::fromTokens (text, ",", {}))
        values.push_back (token.getDoubleValue());
    return values;
}
} // namespace BenchOptions
