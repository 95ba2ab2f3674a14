// brontal-render's argument parsing on arbitrary argument lists (NUL-separated), and the
// render (or the batch) itself whenever everything it would write stays inside the scratch
// folder.
#include "FuzzSupport.h"

#include "BatchRenderer.h"

#include <filesystem>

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

// Whether writing `f` lands in the sandbox, links and ".." followed, and spares the files the
// arguments may name. Only absolute paths qualify: File::isAChildOf recurses for ever on a
// path that stays relative ("~name" when there is no such user).
bool insideSandbox (const juce::File& f)
{
    if (! f.getFullPathName().startsWithChar ('/'))
        return false;
    static const auto root = whereWritten (sandbox()).getFullPathName() + "/";
    const auto written = whereWritten (f);
    const auto name = written.getFileName();
    return written.getFullPathName().startsWith (root) && name != "in.wav" && name != "ir.wav" && name != "saved.state";
}

bool writesOnlyScratch (const RenderOptions& o)
{
    if (o.saveStateTo && ! insideSandbox (*o.saveStateTo))
        return false;
    switch (o.mode)
    {
        case RenderOptions::Mode::saveStateOnly: return true;
        case RenderOptions::Mode::render:        return insideSandbox (o.output);
        case RenderOptions::Mode::batch:
            for (const auto& input : o.inputs)
                if (! insideSandbox (batchOutputFor (o.outputFolder, input)))
                    return false;
            return true;
        case RenderOptions::Mode::listParameters: return false;
    }
    return false;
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
    words.emplace_back();
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += (char) data[i];
    }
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
        if (parameter == nullptr || ! std::isfinite (value))
            fuzz::fail ("accepted an unknown parameter or a non-number");
        const auto range = p.parameterState.getParameterRange (id);
        if (value < range.start || value > range.end)
            fuzz::fail ("accepted a value outside the parameter's range");
    }

    if (o.mode == RenderOptions::Mode::listParameters)
        return 0;

    if (! writesOnlyScratch (o))
        return 0;

    auto options = o;
    options.appendTail = false;
    if (o.mode == RenderOptions::Mode::batch)
    {
        if (const auto shared = applySharedSettings (options); ! shared.ok)
        {
            if (shared.error.isEmpty())
                fuzz::fail ("a failed batch needs a message");
        }
        else
        {
            for (const auto& outcome : renderBatch (options, {}))
                if (! outcome.ok && outcome.error.isEmpty())
                    fuzz::fail ("a failed render needs a message");
        }
    }
    else if (const auto outcome = runRenderer (options, {}); ! outcome.ok && outcome.error.isEmpty())
    {
        fuzz::fail ("a failed render needs a message");
    }

    // Listed by std::filesystem: the framework's iterator skips names made only of dots ("...").
    std::vector<juce::File> written;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (sandbox().getFullPathName().toStdString(), error))
        written.emplace_back (juce::String::fromUTF8 (entry.path().c_str()));
    for (const auto& f : written)
        if (insideSandbox (f))
            f.deleteRecursively();
    return 0;
}
