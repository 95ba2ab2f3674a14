/*
 * Turns a command line into checked render options, or into one error message. The parser first
 * collects options and positional arguments, then settles the mode: listing, batch, saving a state
 * only, or a single render. Before a mode that writes is accepted, its output paths are compared
 * with the files it will read, using path helpers that follow links and also work for files that
 * do not exist yet. The batch renderer uses the same helpers again when a file's turn comes, so
 * both stages must agree on where an output lands. The limits on parallel jobs are worked out here
 * too.
 */
#include "RenderOptions.h"

#include "FactoryPresets.h"
#include "ParameterTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace
{
// A refusal carries no options, so a caller cannot go on with half-parsed ones.
ParsedOptions fail (const juce::String& message)
{
    return { std::nullopt, message };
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
    // Spaces around the number are dropped here, which is why \"--set ID= 5\" quoted as one
    // argument still parses.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // An unmoved `end` means no number was found, and anything left at `end` is trailing text, as
    // in \"12abc\". strtod itself accepts \"nan\" and \"inf\", and turns \"1e999\" into infinity;
    // the finite test refuses all three.
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Words the rule that isValidValue tests; a change to one needs the same change in the other, or
// the error message misleads.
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
    // 2.5 fails the floor comparison even when it lies within the range. Both ends of the range
    // are allowed.
    if (spec.kind == ParameterKind::choice)
        return value == std::floor (value) && value >= spec.minimum && value <= spec.maximum;
    return value >= spec.minimum && value <= spec.maximum;
}
namespace fs = std::filesystem;

// The path keeps the platform's own character type: wide on Windows, bytes elsewhere. fromPath is
// the way back and must use the same encoding.
fs::path toPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return fs::path (file.getFullPathName().toWideCharPointer());
   #else
    return fs::path (file.getFullPathName().toStdString());
   #endif
}

juce::File fromPath (const fs::path& path)
{
   #if JUCE_WINDOWS
    return juce::File (juce::String (path.c_str()));
   #else
    return juce::File (juce::String::fromUTF8 (path.c_str()));
   #endif
}

// The files besides the inputs that every render reads, named as typed.
struct SharedReads
{
    // Each role is worded to end a sentence such as \"output must not be ...\", so it starts with
    // an article and quotes the name as typed.
    std::vector<ReadFile> files;

    SharedReads (const RenderOptions& options, const juce::String& stateText, const juce::String& irText)
    {
        if (options.stateFile)
            files.push_back ({ *options.stateFile, "the --state file '" + stateText + "'" });
        if (options.impulseResponse)
            files.push_back ({ *options.impulseResponse, "the --ir file '" + irText + "'" });
    }
};

// The inputs are only checked when their turn comes: a bad one fails alone. What would make
// two renders write one file, or write over a file the whole batch reads, is refused before
// anything starts.
ParsedOptions finishBatch (RenderOptions options, const juce::StringArray& inputs, const juce::String& folderText,
                           const juce::File& cwd, const SharedReads& shared, const juce::String& saveStateText)
{
    options.mode = RenderOptions::Mode::batch;
    // An absolute folder is taken as it is, a relative one starts from the given working
    // directory.
    options.outputFolder = cwd.getChildFile (folderText);

    // A missing folder is made when the batch starts (runBatch), not here: parsing writes nothing.
    if (options.outputFolder.exists() && ! options.outputFolder.isDirectory())
        return fail ("output folder '" + folderText + "' is not a folder");
    if (inputs.isEmpty())
        return fail ("--out-dir needs at least one input file");

    std::vector<ReadFile> reads = shared.files; // and every input, for --save-state
    std::map<juce::String, juce::String> claimed; // where an output lands -> the input that writes it
    for (const auto& text : inputs)
    {
        const auto input = cwd.getChildFile (text);
        const auto output = batchOutputFor (options.outputFolder, input);
        // Inputs a/x.wav and b/x.flac both give x.wav in the output folder, so the second is
        // refused with the first one's name. Comparing the final place also catches two
        // differently named outputs that are links to one file.
        const auto lands = whereWritten (output).getFullPathName(); // two old outputs may link to one file
        if (const auto earlier = claimed.find (lands); earlier != claimed.end())
            return fail ("'" + earlier->second + "' and '" + text + "' would both be written to '" + lands + "'");
        claimed.emplace (lands, text);

        // Only the files shared by all renders are compared here. An output that is one of the
        // inputs is left to renderOne, where it fails that file alone.
        for (const auto& read : shared.files)
            if (sameFile (output, read.file))
                return fail ("the output of '" + text + "' must not be " + read.role);

        reads.push_back ({ input, "the input file '" + text + "'" });
        // The two lists grow together: inputArguments[i] is the typed form of inputs[i], and the
        // messages here and in renderOne rely on the matching index.
        options.inputs.add (input);
        options.inputArguments.add (text);
    }

    if (options.saveStateTo)
    {
        // Done after the loop, when `reads` holds every input: the state is written before the
        // renders could read a file it had replaced.
        if (const auto problem = checkOutputFile (*options.saveStateTo, "--save-state", saveStateText, reads);
            problem.isNotEmpty())
            return fail (problem);

        // The outputs may not exist yet, so this rests on sameFile comparing where two new files
        // would land.
        for (int i = 0; i < options.inputs.size(); ++i)
            if (sameFile (*options.saveStateTo, batchOutputFor (options.outputFolder, options.inputs.getReference (i))))
                return fail ("--save-state must not be the output of '" + options.inputArguments[i] + "'");
    }

    return { options, {} };
}

// The most one render holds: a 768 kHz input with a 2 s response at that rate, the largest
// both may be. Measured, each further job of such a batch adds about 91 MB of peak memory;
// rounded up for what the allocator and the disk cache keep.
constexpr juce::int64 megabytesPerJob = 128;
// Renders also wait on the disk, and two-core machines still run a few files at once.
constexpr int jobsPerCore = 4;
} // namespace

// Starts at 1 to skip the program's name. One argument that is not valid UTF-8 voids the whole
// list, so that no altered file name reaches the parser.
std::optional<juce::StringArray> commandLineArguments (int argc, const char* const* argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        const auto length = std::strlen (argv[i]);
        // The size test must come first, since the validity check takes the length as an int.
        if (length > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (argv[i], (int) length))
            return std::nullopt;
        args.add (juce::String::fromUTF8 (argv[i], (int) length));
    }
    return args;
}

// Also the error text when a single render does not get exactly two positional arguments.
juce::String renderUsage()
{
    return "usage: brontal-render IN OUT.wav [--state FILE | --preset NAME] [--set ID=VALUE]... [--ir FILE.wav] [--block N] [--no-tail] "
           "[--keep-latency] [--save-state FILE] | --out-dir DIR IN... [--jobs N] [same options] | --list-params | --list-presets "
           "| --save-state FILE [--state FILE | --preset NAME] [--set ID=VALUE]... | --version";
}

// The figures in this text are typed by hand. The block range, the jobs per core and the memory
// per job repeat values used elsewhere in the code and have to be changed along with them.
juce::String renderHelp()
{
    return "usage: brontal-render IN OUT.wav [options]\n"
           "       brontal-render --out-dir DIR IN... [--jobs N] [options]\n"
           "       brontal-render --list-params | --list-presets\n"
           "       brontal-render --save-state FILE [--state FILE | --preset NAME] [--set ID=VALUE]...\n"
           "\n"
           "Runs the amplifier over a recording at the recording's sample rate and writes stereo\n"
           "32-bit float WAV. The latency the amplifier reports to hosts (60 samples) is removed from\n"
           "the start of the output, so the render lines up with the input as a DAW's bounce does;\n"
           "the output keeps the input's length plus the 3 s tail.\n"
           "\n"
           "  --state FILE       start from a saved state\n"
           "  --preset NAME      start from a factory preset (see --list-presets; quote a name\n"
           "                     with spaces)\n"
           "  --set ID=VALUE     set a parameter in its own units (see --list-params); repeatable\n"
           "  --ir FILE.wav      load an impulse response and select \"Custom IR\"\n"
           "  --block N          block size in samples, 1 to 65536 (default 512)\n"
           "  --no-tail          end with the input instead of adding the tail\n"
           "  --keep-latency     keep the reported latency: the raw delay, as the plug-in plays it\n"
           "  --save-state FILE  also write the state that was rendered with\n"
           "  --out-dir DIR      render every IN to DIR/<its name>.wav, several at a time\n"
           "  --jobs N           renders at a time with --out-dir (default: one per core; at most\n"
           "                     four per core and one per 128 MB of memory)\n"
           "  --list-params      print each parameter's ID, name, kind, minimum, maximum, default\n"
           "  --list-presets     print each factory preset's name and description\n"
           "  --version          print the version and exit\n"
           "\n"
           "An output file appears only once its render succeeded, and never replaces an input, the\n"
           "--state or --ir file, or anything but a regular file; a link is written through.\n"
           "\n"
           "Exit status: 0 when everything rendered; 1 when the render failed and 2 for a\n"
           "command-line error; with --out-dir, the number of files that failed (at most 100), or\n"
           "255 when nothing could start: a wrong command line, or a --state or --ir file that\n"
           "every render would share.";
}

// Returns an empty string when the render may go ahead, otherwise the message to show. The input
// is checked before the output, so a missing input is what gets reported when both are wrong.
juce::String checkRenderPaths (const juce::File& input, const juce::File& output,
                               const juce::String& inputText, const juce::String& outputText,
                               const std::vector<ReadFile>& otherReads)
{
    if (! input.existsAsFile())
        return "cannot read input '" + inputText + "': no such file";
    // A pipe or a device can exist under a name and still not be a file to render from. Links are
    // followed, so a link to a regular file passes. With the error code given, a failed look-up
    // yields false instead of throwing.
    if (std::error_code error; ! std::filesystem::is_regular_file (toPath (input), error))
        return "input '" + inputText + "' is not a regular file";

    auto reads = otherReads;
    // The input goes first, so if it is also named as another read file, the message calls it the
    // input.
    reads.insert (reads.begin(), { input, "the input file '" + inputText + "'" });
    return checkOutputFile (output, "output", outputText, reads);
}

juce::String checkOutputFile (const juce::File& output, const juce::String& what, const juce::String& text,
                              const std::vector<ReadFile>& reads)
{
    // Identity comes before the file type: a read file is usually a regular file, which the switch
    // below would accept.
    for (const auto& read : reads)
        if (sameFile (output, read.file))
            return what + " must not be " + read.role;

    // Followed through links: the file that would be replaced.
    std::error_code error;
    // A link that points nowhere yet counts as not found, and the folder that must then exist is
    // that of its target, not of the link.
    const auto status = fs::status (toPath (output), error);
    switch (status.type())
    {
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return what + " '" + text + "' is a directory";
        case fs::file_type::not_found:
            if (! whereWritten (output).getParentDirectory().isDirectory())
                return "cannot write " + what + " '" + text + "': its folder does not exist";
            return {};
        case fs::file_type::none: // it could not be looked at
        {
            // The system's text follows a colon, so its first letter is lowered: \"Too many\"
            // becomes \"too many\".
            const juce::String why (error.message()); // "Too many levels of symbolic links"...
            return "cannot write " + what + " '" + text + "': " + why.substring (0, 1).toLowerCase() + why.substring (1);
        }
        default:
            // Replacing a device, a pipe or a socket with a file breaks whatever uses it.
            return what + " '" + text + "' is not a regular file";
    }
}

// Follows the links by hand because weakly_canonical leaves a link to a missing file unresolved,
// and an output is often not there yet. The result names the file that a write through the link
// would create or replace.
juce::File whereWritten (const juce::File& file)
{
    auto path = toPath (file);
    for (int hops = 0; hops < 40; ++hops) // a loop of links is left to fail when it is opened
    {
        std::error_code error;
        if (! fs::is_symlink (fs::symlink_status (path, error)))
            break;
        const auto target = fs::read_symlink (path, error);
        if (error)
            break;
        // A relative target counts from the link's own folder: /out/a.wav pointing to takes/b.wav
        // leads to /out/takes/b.wav.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    std::error_code error;
    // Resolves linked folders and dots in the part that exists and keeps the rest as written. If
    // that fails, the path reached so far is returned.
    const auto real = fs::weakly_canonical (path, error);
    return fromPath (error ? path : real);
}

// Compares the files, not the spelling of their names. Callers use it to keep writes off files
// being read, so it has to work before the output is created.
bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto pathA = toPath (a), pathB = toPath (b);
    std::error_code error;
    const bool aExists = fs::exists (pathA, error), bExists = fs::exists (pathB, error);
    // Equivalence sees through links, hard links and different spellings of a path. A failed
    // comparison yields false.
    if (aExists && bExists)
        return fs::equivalent (pathA, pathB, error);
    // Two files yet to be written are one when they land in one place.
    return ! aExists && ! bExists && whereWritten (a) == whereWritten (b);
}

// The smaller of the core and memory limits, kept between 1 and maxRenderJobs. With 8 cores and
// 2048 MB that is 32 against 16, so 16. The upper bound matters beyond speed: PartialFiles has
// exactly that many slots, one for each running render.
int jobLimit (int cores, juce::int64 megabytes)
{
    auto limit = (juce::int64) juce::jmax (1, cores) * jobsPerCore;
    // Without a positive memory size, only the cores count. Under 128 MB the division gives 0,
    // which the final limit raises to 1.
    if (megabytes > 0)
        limit = juce::jmin (limit, megabytes / megabytesPerJob);
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxRenderJobs, limit);
}

int maximumJobs()
{
    return jobLimit (juce::SystemStats::getNumCpus(), juce::SystemStats::getMemorySizeInMegabytes());
}

// One job per core unless memory allows fewer: 8 cores with 512 MB give 4.
int defaultJobs()
{
    return juce::jlimit (1, maximumJobs(), juce::SystemStats::getNumCpus());
}

// Only the last extension is replaced: take.1.flac becomes take.1.wav. Parsing and rendering both
// call this, and the clash checks hold only while both get the same name.
juce::File batchOutputFor (const juce::File& outputFolder, const juce::File& input)
{
    return outputFolder.getChildFile (input.getFileNameWithoutExtension() + ".wav");
}

// Reads all arguments before comparing any paths, so options may stand in any order. The first
// problem found ends the parse. Texts are kept as typed beside the resolved files, for use in
// messages.
ParsedOptions parseRenderArguments (const juce::StringArray& args, const juce::File& cwd)
{
    RenderOptions options;
    juce::StringArray positional;
    juce::String outputFolderText, stateText, irText, saveStateText;

    auto resolve = [&cwd] (const juce::String& path) { return cwd.getChildFile (path); };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Takes the next argument and moves `i` past it, so the main loop does not see it again.
        // The value may begin with a dash; a missing or empty one is refused and leaves `i` alone.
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
            // The loop goes on, so a later bad option is still an error, and of two list options
            // the last one wins.
            options.mode = RenderOptions::Mode::listParameters;
        }
        else if (arg == "--list-presets")
        {
            options.mode = RenderOptions::Mode::listPresets;
        }
        else if (arg == "--preset")
        {
            if (! needValue (value))
                return fail ("--preset needs a preset's name (see --list-presets)");
            const auto* preset = FactoryPresets::find (value.trim());
            if (preset == nullptr)
                return fail ("no factory preset is called '" + value + "' (see --list-presets)");
            // The bank's own name is stored, not the typed text, since the renderer looks the
            // preset up again by this string.
            options.preset = preset->name;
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

            // The inner assignments keep the typed text while the path is resolved. When an option
            // is repeated, the last file counts.
            if (arg == "--state")      options.stateFile = resolve (stateText = value);
            else if (arg == "--ir")    options.impulseResponse = resolve (irText = value);
            else                       options.saveStateTo = resolve (saveStateText = value);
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

            // More would run the machine out of memory or only wait for the cores.
            const int limit = maximumJobs();
            // Whole numbers in other forms pass, such as \"4.0\". The range is tested on the
            // double, before the cast to int could overflow.
            const auto number = parseNumber (value);
            if (! number || *number != std::floor (*number) || *number < 1 || *number > limit)
                return fail ("--jobs must be a whole number from 1 to " + juce::String (limit) + " (this machine's limit), not '"
                             + value + "'");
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

            // Split at the first equals sign: \"a=b=c\" gives the ID \"a\" and the text \"b=c\",
            // which then fails as a number.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = value.fromFirstOccurrenceOf ("=", false, false);
            const auto* spec = ParameterTable::find (id);

            if (spec == nullptr)
                return fail ("unknown parameter '" + id + "'; valid IDs: " + allIds());

            const auto number = parseNumber (text);
            if (! number)
                return fail ("value for " + id + " is not a number: '" + text + "'");
            if (! isValidValue (*spec, *number))
                return fail ("value for " + id + " must be " + describeRange (*spec) + ", not " + text.trim());

            // Kept in command-line order and applied in that order after any state or preset, so a
            // repeated ID ends with its last value and --set wins wherever it stands.
            options.settings.emplace_back (id, (float) *number);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            return fail ("unknown option '" + arg + "'");
        }
        else
        {
            // A lone \"-\" also ends up here, as an ordinary file name.
            positional.add (arg);
        }
    }

    // Listing needs no files, so it returns before the path and combination checks.
    if (options.mode == RenderOptions::Mode::listParameters || options.mode == RenderOptions::Mode::listPresets)
        return { options, {} };
    // Both are a whole state: one would silently undo the other.
    if (options.preset.isNotEmpty() && options.stateFile)
        return fail ("--preset and --state both give the whole state: use one of them");

    // Nothing the renderer reads may be written over, however it is named.
    const SharedReads shared (options, stateText, irText);

    // Empty can only mean that --out-dir was not given, because needValue refuses an empty folder
    // name. In a batch every positional argument is an input.
    if (outputFolderText.isNotEmpty())
        return finishBatch (options, positional, outputFolderText, cwd, shared, saveStateText);
    // Zero stands for \"not given\"; the parser accepts nothing below 1.
    if (options.jobs != 0)
        return fail ("--jobs needs --out-dir");

    if (positional.isEmpty() && options.saveStateTo.has_value())
    {
        options.mode = RenderOptions::Mode::saveStateOnly;
        // The state file and the response are still read in this mode, so --save-state may not
        // name either of them.
        if (const auto problem = checkOutputFile (*options.saveStateTo, "--save-state", saveStateText, shared.files);
            problem.isNotEmpty())
            return fail (problem);
        return { options, {} };
    }

    if (positional.size() != 2)
        return fail (renderUsage());

    // Two positional arguments, input first. They are resolved against the same working directory
    // as the option files.
    options.input = resolve (positional[0]);
    options.output = resolve (positional[1]);

    if (const auto problem = checkRenderPaths (options.input, options.output, positional[0], positional[1], shared.files);
        problem.isNotEmpty())
        return fail (problem);

    if (options.saveStateTo)
    {
        // Needs its own test: checkOutputFile compares only with files that are read, and the
        // output is written. Both may be new files, which sameFile handles.
        if (sameFile (*options.saveStateTo, options.output))
            return fail ("--save-state must not be the output file '" + positional[1] + "'");

        auto reads = shared.files;
        // The input joins the shared files here, since the saved state is written while the input
        // is already open for reading.
        reads.push_back ({ options.input, "the input file '" + positional[0] + "'" });
        if (const auto problem = checkOutputFile (*options.saveStateTo, "--save-state", saveStateText, reads);
            problem.isNotEmpty())
            return fail (problem);
    }

    return { options, {} };
}
