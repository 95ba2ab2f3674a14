/*
 * Picks the paths the load and save dialogs start from, taking a remembered absolute path without
 * checking that it still exists.
 */
#include "StateFolders.h"

juce::File StateFolders::factoryPresets (const juce::File& program)
{
    const auto installed = program.isSymbolicLink() ? program.getLinkedTarget() : program;
   #if JUCE_WINDOWS
    return installed.getSiblingFile ("presets");
   #else
    // /usr/bin/brontal gives /usr/bin, then its sibling /usr/share.
    return installed.getParentDirectory().getSiblingFile ("share").getChildFile ("brontal/presets");
   #endif
}

juce::File StateFolders::whereToLoad (const juce::String& lastStateFile, const juce::File& presets, const juce::File& otherwise)
{
    // juce::File expects an absolute path, so a relative one counts as none.
    if (lastStateFile.isNotEmpty() && juce::File::isAbsolutePath (lastStateFile))
        return juce::File (lastStateFile);
    return presets.isDirectory() ? presets : otherwise;
}

juce::File StateFolders::whereToSave (const juce::String& lastStateFile, const juce::File& presets, const juce::File& otherwise)
{
    if (lastStateFile.isEmpty() || ! juce::File::isAbsolutePath (lastStateFile))
        return otherwise;
    const juce::File last (lastStateFile);
    // isAChildOf matches at any depth, so presets in subfolders are covered too.
    return last.isAChildOf (presets) ? otherwise : last;
}
