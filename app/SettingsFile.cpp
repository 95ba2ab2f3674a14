#include "SettingsFile.h"

#include "NumberText.h"
#include "RegularFile.h"
#include "StateBlock.h"
#include "XmlText.h"

#include <filesystem>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace SettingsFile
{
namespace
{
// The app writes a dozen keys and a saved rig of about 3 KB.
constexpr XmlText::Limits limits { 1 << 20, 16, 4096 };
// The longest value the app writes is the saved rig, a few kilobytes in the framework's Base64.
constexpr size_t maxValueBytes = 64 << 10;

std::filesystem::path pathOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (file.getFullPathName().toStdString());
#endif
}

// Follows a chain of links to the file it names, which may not exist yet.
juce::File followLinks (const juce::File& path)
{
    auto current = pathOf (path);
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink (current, error); ++hops)
    {
        const auto target = std::filesystem::read_symlink (current, error);
        if (error)
            break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return juce::File (juce::String::fromUTF8 (current.lexically_normal().u8string().c_str()));
}

// The framework writes a value's element back out on a single line when it loads the file, and
// an element whose text is followed by a child element makes that writer dereference a null
// line ending.
bool hasTextBeforeAnElement (const juce::XmlElement& element)
{
    bool sawText = false;
    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            sawText = true;
        else if (sawText || hasTextBeforeAnElement (*child))
            return true;
    }
    return false;
}

// Why an attribute of the element or below it cannot be given to the framework, or empty.
juce::String whyAttributesUnusable (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& value = element.getAttributeValue (i);
        if (value.getNumBytesAsUTF8() > maxValueBytes)
            return "one of its values is longer than any the app writes";
        if (! NumberText::isSafeForTheFramework (value))
            return "one of its values is a number with an exponent of more than four digits";
    }
    for (auto* child : element.getChildIterator())
        if (auto why = whyAttributesUnusable (*child); why.isNotEmpty())
            return why;
    return {};
}

// Why the settings text cannot be used, or empty.
juce::String whyUnusable (const juce::MemoryBlock& data)
{
    const auto* text = static_cast<const char*> (data.getData());
    if (auto why = XmlText::whyUntrusted (text, data.getSize(), limits); why.isNotEmpty())
        return why;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) data.getSize()));
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return "it is not a settings file (damaged or cut short)";

    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (hasTextBeforeAnElement (*value))
            return "one of its values mixes text and elements";

        if (auto why = whyAttributesUnusable (*value); why.isNotEmpty())
            return why;

        // The framework parses a value again when it is asked for as XML ("audioSetup" is):
        // what a value holds, once unescaped, must pass the same checks as the file.
        const auto valueText = value->getStringAttribute ("val").toStdString();
        if (auto why = XmlText::whyUntrusted (valueText.data(), valueText.size(), limits); why.isNotEmpty())
            return "one of its values is not safe to read: " + why;

        // The saved rig: the framework's decoder and the processor are given only what they can read.
        if (value->getStringAttribute ("name") != "filterState")
            continue;
        const auto encoded = value->getStringAttribute ("val").toStdString();
        const auto block = StateBlock::fromBase64 (encoded.data(), encoded.size());
        if (! block)
            return "its saved rig is not in the app's own encoding";
        if (auto why = StateBlock::whyUnreadable (block->getData(), (int) block->getSize()); why.isNotEmpty())
            return "its saved rig cannot be restored: " + why;
    }
    return {};
}

// Moves `what` aside under a name of its own, so that nothing the user had is lost.
juce::File setAside (const juce::File& what)
{
    // An earlier one kept aside stays too: "<name>.unreadable", then "<name>.unreadable-2" and on.
    auto aside = what.getSiblingFile (what.getFileName() + ".unreadable");
    for (int n = 2; (aside.exists() || aside.isSymbolicLink()) && n < 1000; ++n)
        aside = what.getSiblingFile (what.getFileName() + ".unreadable-" + juce::String (n));
    std::error_code error;
    std::filesystem::rename (pathOf (what), pathOf (aside), error);
    return error ? juce::File() : aside;
}
} // namespace

Prepared prepare (const juce::File& path)
{
    Prepared result;
    result.file = followLinks (path);

    const auto folder = result.file.getParentDirectory();
    if (folder.exists() && ! folder.isDirectory())
    {
        result.problem = "Brontal cannot keep its settings: \"" + folder.getFullPathName() + "\" is a file, not a folder.";
        return result;
    }

    std::error_code error;
    const auto status = std::filesystem::status (pathOf (result.file), error);
    if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::directory)
        return result; // a folder in its place is left alone: nothing is read or written there

    juce::String why;
    juce::File unreadable = result.file;
    if (status.type() != std::filesystem::file_type::regular)
    {
        // A FIFO or a device (perhaps behind a link) is never opened: the link or the node itself goes aside.
        why = "it is not a regular file";
        unreadable = path;
        result.file = path;
    }
    else if (auto bytes = RegularFile::read (result.file, limits.maxBytes); ! bytes.data)
    {
        why = bytes.whyNot;
    }
    else
    {
        why = whyUnusable (*bytes.data);

        // Read once as the app will read it (safe now): what the framework's loader cannot
        // take would be lost at the next save.
        if (why.isEmpty())
        {
            juce::PropertiesFile::Options readOnly;
            readOnly.doNotSave = true;
            readOnly.millisecondsBeforeSaving = -1;
            if (! juce::PropertiesFile (result.file, readOnly).isValidFile())
                why = "it is not a settings file (damaged or cut short)";
        }
    }

    if (why.isEmpty())
    {
#if ! JUCE_WINDOWS
        result.writable = ::access (result.file.getFullPathName().toRawUTF8(), W_OK) == 0;
#else
        result.writable = result.file.hasWriteAccess();
#endif
        return result;
    }

    const auto aside = setAside (unreadable);
    result.problem = "Brontal could not read its settings file \"" + unreadable.getFullPathName() + "\" (" + why
                   + ") and started with its default settings. "
                   + (aside != juce::File() ? "The file was kept as \"" + aside.getFullPathName() + "\"."
                                            : juce::String ("It could not be moved aside and is left as it was."));
    if (aside == juce::File())
        result.writable = false;
    return result;
}

bool save (juce::PropertiesFile& settings)
{
    if (! settings.needsToBeSaved())
        return true;

    const auto file = settings.getFile();
#if JUCE_WINDOWS
    return settings.save();
#else
    // The framework writes a new file and moves it into place: give it the old file's
    // permissions, narrowed by the umask while it is written, set exactly once it is there.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return settings.save();

    const mode_t mode = info.st_mode & 07777;
    const mode_t previousMask = ::umask ((mode_t) (~mode & 0777));
    const bool saved = settings.save();
    ::umask (previousMask);
    if (saved)
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
    return saved;
#endif
}
} // namespace SettingsFile
