// brontal-render: runs the amplifier over a recording (re-amping from the shell).
#include "BatchRenderer.h"
#include "PartialFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// One line on the terminal, redrawn in place; nothing when stderr is not a terminal or the
// work is over within half a second.
class ProgressLine
{
public:
    // Callers pass fraction as 0 to 1. At 0.375 the bar shows 15 of its 40 cells filled, and the
    // cast cuts 37.5 down to 37%.
    void update (double fraction, const juce::String& suffix = {})
    {
        if (! onTerminal)
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The first test keeps short jobs silent, and the second limits redrawing to ten times a
        // second, however often the renderer reports. Skipped calls leave no trace, so the suffix
        // must carry whole totals, not changes since the last call.
        if (now - started < 500.0 || now - lastDrawn < 100.0)
            return;

        lastDrawn = now;
        const int width = 40;
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        // The carriage return overwrites the previous bar, and the closing escape erases to the
        // end of the line, so a shorter suffix leaves no remains of a longer one.
        std::fprintf (stderr, "\r[%s%s] %3d%%%s\033[K", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), (int) (fraction * 100.0),
                      suffix.toRawUTF8());
        drawn = true;
    }

    // A message of its own line, above the progress line.
    void print (const juce::String& line)
    {
        // Without this the message would start over the bar and leave the rest of it showing.
        if (drawn)
            std::fprintf (stderr, "\r\033[K");
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
        lastDrawn = 0.0; // redrawn at the next update
    }

    ~ProgressLine()
    {
        // Ends the bar's line, so whatever is written to stderr next starts on a fresh one.
        if (drawn)
            std::fprintf (stderr, "\n");
    }

private:
    const bool onTerminal = isatty (STDERR_FILENO) != 0;
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
    bool drawn = false;
};

// The number of failed files becomes the exit status, of which the system keeps only eight bits:
// 256 failures would read as 0, success. The cap prevents that and keeps counts apart from
// batchUsageStatus, which means that no file was tried.
constexpr int maxFailedStatus = 100;
constexpr int batchUsageStatus = 255;

int runBatch (const RenderOptions& options)
{
    // The state file, the response and --save-state are the same for every file: a fault in
    // them is reported once, not once per file.
    if (const auto shared = applySharedSettings (options); ! shared.ok)
    {
        std::fprintf (stderr, "brontal-render: %s\n", shared.error.toRawUTF8());
        return batchUsageStatus;
    }

    // As mkdir -p would: the folder and any missing parents.
    if (! options.outputFolder.isDirectory())
        if (const auto made = options.outputFolder.createDirectory(); made.failed())
        {
            std::fprintf (stderr, "brontal-render: cannot make the output folder '%s': %s\n",
                          options.outputFolder.getFullPathName().toRawUTF8(), made.getErrorMessage().toRawUTF8());
            return batchUsageStatus;
        }

    const int numFiles = options.inputs.size();
    int failed = 0;
    {
        // Declared before the report, whose callbacks hold a reference to it. The enclosing block
        // destroys it before the total below is printed.
        ProgressLine line;
        BatchReport report;
        report.progress = [&line, numFiles] (double fraction, int finished, int failedSoFar)
        {
            line.update (fraction, "  " + juce::String (finished) + " of " + juce::String (numFiles) + " files"
                                       + (failedSoFar > 0 ? ", " + juce::String (failedSoFar) + " failed" : juce::String()));
        };
        report.fileFinished = [&line] (int, const RenderOutcome& outcome)
        {
            if (! outcome.ok)
                line.print ("brontal-render: " + outcome.error);
            else if (outcome.notice.isNotEmpty())
                line.print ("brontal-render: " + outcome.notice);
        };

        for (const auto& outcome : renderBatch (options, report))
            failed += outcome.ok ? 0 : 1;
    }

    if (failed > 0)
        std::fprintf (stderr, "brontal-render: %d of %d files failed\n", failed, numFiles);
    // 3 failures give status 3, 250 give 100.
    return juce::jmin (failed, maxFailedStatus);
}
} // namespace

int main (int argc, char* argv[])
{
    // Lives until main returns, so it covers both kinds of render.
    juce::ScopedJuceInitialiser_GUI juce; // parameter attachments and timers need a message manager, not a display
    PartialFiles::removeOnInterruption();

    const auto arguments = commandLineArguments (argc, argv);
    if (! arguments)
    {
        std::fprintf (stderr, "brontal-render: arguments must be UTF-8 text\n");
        return 2;
    }
    const auto& args = *arguments;

    // Tested before parsing, so help and version work even beside options that would be rejected.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fprintf (stdout, "%s\n", renderHelp().toRawUTF8());
        return 0;
    }
    if (args.contains ("--version"))
    {
        std::fprintf (stdout, "brontal-render %s\n", JucePlugin_VersionString);
        return 0;
    }
    if (args.isEmpty())
    {
        std::fprintf (stderr, "%s\n", renderUsage().toRawUTF8());
        return 2;
    }

    const auto parsed = parseRenderArguments (args, juce::File::getCurrentWorkingDirectory());
    if (! parsed.options)
    {
        std::fprintf (stderr, "brontal-render: %s\n", parsed.error.toRawUTF8());
        // Parsing failed, so there is no mode to ask and the raw arguments decide. In a batch,
        // status 2 would mean that two files failed.
        return args.contains ("--out-dir") ? batchUsageStatus : 2;
    }

    const auto& options = *parsed.options;

    if (options.mode == RenderOptions::Mode::listParameters)
    {
        std::fputs (listParameters().toRawUTF8(), stdout);
        return 0;
    }
    if (options.mode == RenderOptions::Mode::listPresets)
    {
        std::fputs (listPresets().toRawUTF8(), stdout);
        return 0;
    }

    if (options.mode == RenderOptions::Mode::batch)
        return runBatch (options);

    RenderOutcome outcome;
    {
        // The block ends the progress line before the notice or error below is printed.
        ProgressLine line;
        outcome = runRenderer (options, [&line] (double fraction) { line.update (fraction); });
    }

    // A notice can come with success or failure, so it is printed before the outcome is tested.
    if (outcome.notice.isNotEmpty())
        std::fprintf (stderr, "brontal-render: %s\n", outcome.notice.toRawUTF8());

    if (! outcome.ok)
    {
        std::fprintf (stderr, "brontal-render: %s\n", outcome.error.toRawUTF8());
        return 1;
    }

    return 0;
}
