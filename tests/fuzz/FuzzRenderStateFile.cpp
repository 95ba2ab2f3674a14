// brontal-render's state-file handling: arbitrary bytes as --state, for a render and for
// --save-state. A rejected file must leave the old outputs untouched.
#include "FuzzSupport.h"

#include "OfflineRenderer.h"

namespace
{
const juce::File& sandbox()
{
    static const juce::File dir = []
    {
        const auto d = fuzz::scratch().getChildFile ("state");
        d.createDirectory();
        fuzz::writeTone (d.getChildFile ("in.wav"));
        return d;
    }();
    return dir;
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
    const auto& dir = sandbox();
    const auto stateFile = dir.getChildFile ("fuzzed.state");
    const auto out = dir.getChildFile ("out.wav"), savedTo = dir.getChildFile ("saved.state");
    stateFile.replaceWithData (data, size);
    // replaceWithData deletes the file when it gets no bytes, so create() is needed for the
    // renderer to meet an empty file and not a missing one.
    if (size == 0)
        stateFile.create();
    // Known texts stand in both outputs, so a rejected run that writes to either one shows as a
    // changed text.
    out.replaceWithText ("old render");
    savedTo.replaceWithText ("old state");

    // The first pass only saves the state; the second also renders. The first names no audio
    // output, so out.wav still holds its known text when the second begins.
    for (const bool render : { false, true })
    {
        juce::StringArray args { "--state", "fuzzed.state", "--save-state", "saved.state" };
        if (render)
            args.addArray ({ "in.wav", "out.wav", "--no-tail" });

        const auto parsed = parseRenderArguments (args, dir);
        if (! parsed.options)
            fuzz::fail ("a valid command line was rejected");

        const auto outcome = runRenderer (*parsed.options, {});
        if (! outcome.ok)
        {
            if (outcome.error.isEmpty() || out.loadFileAsString() != "old render" || savedTo.loadFileAsString() != "old state")
                fuzz::fail ("a rejected state file touched the outputs");
            continue;
        }

        // Accepted: the saved state is complete and restores within range.
        juce::MemoryBlock saved;
        savedTo.loadFileAsData (saved);
        VirtualAmplifierProcessor p;
        // setStateInformation returns nothing, and a processor left at its defaults would pass the
        // range check, so the block is parsed separately first.
        if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()) == nullptr)
            fuzz::fail ("the saved state does not parse");
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        fuzz::expectParametersInRange (p);
        // Puts the known text back, or a rejection in the second pass would be compared with the
        // first pass's state.
        savedTo.replaceWithText ("old state");
    }

    // The four are in.wav, fuzzed.state, out.wav and saved.state. The last two exist even after a
    // rejection, because they were written above.
    if (dir.getNumberOfChildFiles (juce::File::findFiles) != 4)
        fuzz::fail ("temporary files were left behind");
    return 0;
}
