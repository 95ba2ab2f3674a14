// brontal-render's argument parsing on arbitrary argument lists (NUL-separated), and the
// render itself whenever everything it would write stays inside the scratch folder.
#include "FuzzSupport.h"

#include "OfflineRenderer.h"

namespace
{
// The folder and its files are built once, on the first call, and later calls return the same
// reference. LLVMFuzzerInitialize makes that first call, so the files exist before any input runs.
const juce::File& sandbox()
{
    static const juce::File dir = []
    {
        const auto d = fuzz::scratch().getChildFile ("args");
        d.createDirectory();
        // Files the arguments can name: a short input, a response and a saved state.
        for (const char* name : { "in.wav", "ir.wav" })
            fuzz::writeTone (d.getChildFile (name));
        VirtualAmplifierProcessor p;
        juce::MemoryBlock state;
        p.getStateInformation (state);
        d.getChildFile ("saved.state").replaceWithData (state.getData(), state.getSize());
        return d;
    }();
    return dir;
}

// The three prepared files are refused by name, so a render cannot overwrite them and the cleanup
// below leaves them for the next input. The sandbox folder itself is refused too, since a folder
// is not its own child.
bool insideSandbox (const juce::File& f)
{
    const auto name = f.getFileName();
    return f.isAChildOf (sandbox()) && name != "in.wav" && name != "ir.wav" && name != "saved.state";
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // argv as the shell would pass it: NUL-terminated byte strings, any bytes.
    std::vector<std::string> words (1, "brontal-render");
    // Opens the first argument, so an empty input still gives two words: the program name and "".
    // The bytes a, 0, b give "a" and "b"; a trailing 0 adds an empty last word.
    words.emplace_back();
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += (char) data[i];
    }
    // These pointers refer to the strings' own storage. They are taken only once words is
    // complete, because growing that vector could move the strings and leave the pointers
    // dangling.
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back (w.c_str());

    const auto args = commandLineArguments ((int) argv.size(), argv.data());
    if (! args)
        return 0;

    const auto parsed = parseRenderArguments (*args, sandbox());
    if (! parsed.options)
    {
        if (parsed.error.isEmpty())
            fuzz::fail ("a rejected command line needs a message");
        return 0;
    }

    const auto& o = *parsed.options;
    if (o.blockSize < 1 || o.blockSize > 65536)
        fuzz::fail ("block size out of range");
    for (const auto& [id, value] : o.settings)
    {
        VirtualAmplifierProcessor p;
        auto* parameter = p.parameterState.getParameter (id);
        // This test has to come before the range check: NaN compares false with both bounds and
        // would pass there.
        if (parameter == nullptr || ! std::isfinite (value))
            fuzz::fail ("accepted an unknown parameter or a non-number");
        const auto range = p.parameterState.getParameterRange (id);
        if (value < range.start || value > range.end)
            fuzz::fail ("accepted a value outside the parameter's range");
    }

    if (o.mode == RenderOptions::Mode::listParameters)
        return 0;

    // A save-only run is not asked about its output path, but a state path, when given, must be
    // inside the sandbox in every mode.
    const bool writesOnlyScratch = (o.mode == RenderOptions::Mode::saveStateOnly || insideSandbox (o.output))
                                   && (! o.saveStateTo || insideSandbox (*o.saveStateTo));
    if (! writesOnlyScratch)
        return 0;

    auto options = o;
    options.appendTail = false;
    const auto outcome = runRenderer (options, {});
    if (! outcome.ok && outcome.error.isEmpty())
        fuzz::fail ("a failed render needs a message");

    // Lists just the top level, as deleteRecursively takes a subfolder whole. Leftovers would
    // otherwise be visible to the next input.
    for (const auto& f : sandbox().findChildFiles (juce::File::findFilesAndDirectories, false))
        if (insideSandbox (f))
            f.deleteRecursively();
    return 0;
}
