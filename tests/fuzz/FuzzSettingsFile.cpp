// The standalone app's settings file: arbitrary bytes checked by SettingsFile::prepare, then
// read by the framework the way the app and its plug-in holder read them.
#include "FuzzSupport.h"

#include "SettingsFile.h"
#include "StateBlock.h"

#include <cstring>

namespace
{
VirtualAmplifierProcessor* processor = nullptr;

const juce::String earlierText ("kept from an earlier start");

bool holds (const juce::File& file, const uint8_t* data, size_t size)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) && size > 0)
        return false;
    return bytes.getSize() == size && (size == 0 || std::memcmp (bytes.getData(), data, size) == 0);
}

// What the app does with accepted settings: every value as the types it asks for, the audio
// set-up as XML, and the saved rig decoded and handed to the processor.
void readLikeTheApp (juce::PropertiesFile& settings)
{
    const auto keys = settings.getAllProperties().getAllKeys();
    volatile double sink = 0;
    for (const auto& key : keys)
    {
        sink = sink + settings.getValue (key).length() + settings.getIntValue (key)
             + settings.getDoubleValue (key) + (settings.getBoolValue (key) ? 1 : 0);
    }
    if (auto audio = settings.getXmlValue ("audioSetup"))
        sink = sink + audio->getNumAttributes();

    if (! settings.containsKey ("filterState"))
        return;

    // The holder decodes the rig with the framework's own decoder: prepare must have made that safe.
    const auto text = settings.getValue ("filterState");
    juce::MemoryBlock viaFramework;
    viaFramework.fromBase64Encoding (text);

    const auto utf8 = text.toStdString();
    const auto block = StateBlock::fromBase64 (utf8.data(), utf8.size());
    if (! block)
        fuzz::fail ("an accepted file holds a saved rig that does not decode");
    if (*block != viaFramework)
        fuzz::fail ("the framework decodes the saved rig differently");

    auto& p = *processor;
    p.resetAllParameters();
    p.setStateInformation (block->getData(), (int) block->getSize());
    fuzz::expectParametersInRange (p);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    processor = new VirtualAmplifierProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    std::atexit ([] { delete processor; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto dir = fuzz::freshFolder ("settings");
    const auto file = dir.getChildFile ("Brontal.settings");
    // replaceWithData deletes the file for an empty input.
    if (! (size == 0 ? file.create().wasOk() : file.replaceWithData (data, size)))
        fuzz::fail ("cannot write the scratch file");

    // Half the inputs find an earlier refused file already set aside: theirs needs another name.
    const bool earlierAside = (size & 1) != 0;
    const auto firstAside = dir.getChildFile ("Brontal.settings.unreadable");
    if (earlierAside)
        firstAside.replaceWithText (earlierText);
    const int filesBefore = earlierAside ? 2 : 1;

    const auto prepared = SettingsFile::prepare (file);

    if (prepared.problem.isNotEmpty())
    {
        // Refused: moved aside byte for byte, under a name of its own, and the user is told where.
        if (file.exists())
            fuzz::fail ("a refused settings file was left in its place");
        if (dir.getNumberOfChildFiles (juce::File::findFiles) != filesBefore)
            fuzz::fail ("a refused settings file was lost or copied");
        if (earlierAside && firstAside.loadFileAsString() != earlierText)
            fuzz::fail ("an earlier unreadable file was overwritten");

        juce::File kept;
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false))
            if (! (earlierAside && f == firstAside))
                kept = f;
        if (! kept.getFileName().startsWith ("Brontal.settings.unreadable"))
            fuzz::fail ("a refused settings file was not kept beside itself as .unreadable");
        if (! holds (kept, data, size))
            fuzz::fail ("the kept file differs from the refused one");
        if (! prepared.problem.contains (kept.getFullPathName()))
            fuzz::fail ("the message does not say where the file was kept");

        // The app then starts from defaults.
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        options.doNotSave = true;
        juce::PropertiesFile settings (prepared.file, options);
        if (settings.getAllProperties().size() != 0)
            fuzz::fail ("the settings after a refusal are not the defaults");
        return 0;
    }

    if (prepared.file != file || ! holds (file, data, size)
        || dir.getNumberOfChildFiles (juce::File::findFiles) != filesBefore)
        fuzz::fail ("an accepted settings file was moved or changed");

    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    {
        juce::PropertiesFile settings (prepared.file, options);
        if (! settings.isValidFile())
            fuzz::fail ("an accepted settings file does not parse");
        readLikeTheApp (settings);
    }

    if (! holds (file, data, size) || dir.getNumberOfChildFiles (juce::File::findFiles) != filesBefore)
        fuzz::fail ("reading the settings wrote to the folder");
    return 0;
}
