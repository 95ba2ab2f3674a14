// brontal-render: runs the amplifier over a recording (re-amping from the shell).
#include "OfflineRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <unistd.h>

namespace
{
class ProgressBar
{
public:
    void update (double fraction)
    {
        if (! isatty (STDERR_FILENO))
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - started < 500.0 || now - lastDrawn < 100.0)
            return; // short renders print nothing

        lastDrawn = now;
        const int width = 40;
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), (int) (fraction * 100.0));
        drawn = true;
    }

    ~ProgressBar()
    {
        if (drawn)
            std::fprintf (stderr, "\n");
    }

private:
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
    bool drawn = false;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // parameter attachments and timers need a message manager, not a display

    const auto arguments = commandLineArguments (argc, argv);
    if (! arguments)
    {
        std::fprintf (stderr, "brontal-render: arguments must be UTF-8 text\n");
        return 2;
    }
    const auto& args = *arguments;

    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::fprintf (args.isEmpty() ? stderr : stdout, "%s\n", renderUsage().toRawUTF8());
        return args.isEmpty() ? 2 : 0;
    }

    const auto parsed = parseRenderArguments (args, juce::File::getCurrentWorkingDirectory());
    if (! parsed.options)
    {
        std::fprintf (stderr, "brontal-render: %s\n", parsed.error.toRawUTF8());
        return 2;
    }

    if (parsed.options->mode == RenderOptions::Mode::listParameters)
    {
        std::fputs (listParameters().toRawUTF8(), stdout);
        return 0;
    }

    RenderOutcome outcome;
    {
        ProgressBar bar;
        outcome = runRenderer (*parsed.options, [&bar] (double fraction) { bar.update (fraction); });
    }

    if (! outcome.ok)
    {
        std::fprintf (stderr, "brontal-render: %s\n", outcome.error.toRawUTF8());
        return 1;
    }

    return 0;
}
