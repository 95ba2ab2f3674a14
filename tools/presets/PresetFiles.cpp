/*
 * Packs factory presets into the forms that VST3 and LV2 hosts read. The VST3 side wraps a state
 * block supplied by the caller between a fixed-size header and an XML description, then closes
 * with a chunk list giving offsets and sizes. The LV2 side takes the bank and produces Turtle
 * text, one for the states and one for the manifest; both build their subjects through the same
 * URI function, so the entries match. Everything is returned in memory, and writing it to disk is
 * left to the caller.
 */
#include "PresetFiles.h"

namespace
{
// Turtle's string literal: quotes and backslashes escaped (names and descriptions are one line).
juce::String turtleString (const juce::String& text)
{
    // Backslashes go first: a"b becomes a\"b, whereas the other order would double the new
    // backslash and let the quote end the literal.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

const juce::String pluginUri { JucePlugin_LV2URI };
// Has to stay below pluginUri, as objects at namespace scope in one file are initialised in the
// order of their definitions.
const juce::String stateKey = pluginUri + ":StateString"; // the key the framework's LV2 state uses

void writeChunkId (juce::MemoryOutputStream& out, const char* id) { out.write (id, 4); }

juce::MemoryBlock infoXml (const FactoryPreset& preset)
{
    juce::XmlElement info ("MetaInfo");
    auto attribute = [&info] (const char* id, const juce::String& value)
    {
        auto* attr = info.createNewChildElement ("Attr");
        attr->setAttribute ("id", id);
        attr->setAttribute ("value", value);
        attr->setAttribute ("type", "string");
    };
    attribute ("MediaType", "VstPreset");
    attribute ("PlugInName", JucePlugin_Name);
    attribute ("PlugInCategory", JucePlugin_Vst3Category);
    attribute ("Name", preset.name);

    const auto text = info.toString();
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

juce::String PresetFiles::fileStem (const FactoryPreset& preset)
{
    return preset.name;
}

// toHexString drops leading zeros, so each part is padded back to its width: a code of 0x123456
// gives 00123456. The widths 16 + 8 + 8 make the 32 characters the header has room for.
juce::String PresetFiles::vst3ClassId()
{
    // The framework's VST3 processor class: two fixed words, then the manufacturer's and the
    // plug-in's codes.
    return juce::String::toHexString ((juce::int64) 0xABCDEF019182FAEBll).toUpperCase().paddedLeft ('0', 16)
         + juce::String::toHexString ((int) JucePlugin_ManufacturerCode).toUpperCase().paddedLeft ('0', 8)
         + juce::String::toHexString ((int) JucePlugin_PluginCode).toUpperCase().paddedLeft ('0', 8);
}

juce::MemoryBlock PresetFiles::vst3Preset (const FactoryPreset& preset, const juce::MemoryBlock& state)
{
    const auto info = infoXml (preset);
    const auto classId = vst3ClassId();
    jassert (classId.length() == 32);

    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    juce::MemoryOutputStream out;
    writeChunkId (out, "VST3");
    out.writeInt (1); // the format's version; every number in the file is little-endian
    out.write (classId.toRawUTF8(), 32);
    // Offset of the chunk list: with a 100-byte state and 200 bytes of XML, 48 + 100 + 200 = 348.
    // The state then starts at 48 and the XML at 148.
    out.writeInt64 (headerSize + (juce::int64) state.getSize() + (juce::int64) info.getSize());

    out.write (state.getData(), state.getSize());
    out.write (info.getData(), info.getSize());

    const auto stateEnd = headerSize + (juce::int64) state.getSize();
    writeChunkId (out, "List");
    // Must equal the number of entries that follow, each an ID, an offset and a size.
    out.writeInt (3);
    writeChunkId (out, "Comp");
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) state.getSize());
    writeChunkId (out, "Cont");
    out.writeInt64 (stateEnd);
    out.writeInt64 (0);
    writeChunkId (out, "Info");
    out.writeInt64 (stateEnd);
    out.writeInt64 ((juce::int64) info.getSize());

    return out.getMemoryBlock();
}

juce::String PresetFiles::lv2PresetUri (const FactoryPreset& preset)
{
    return pluginUri + "/presets/" + juce::String (preset.name).toLowerCase().replaceCharacter (' ', '-');
}

juce::String PresetFiles::lv2PresetsTurtle()
{
    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    for (const auto& preset : FactoryPresets::bank())
        text << "\n<" << lv2PresetUri (preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << turtleString (preset.name) << " ;\n"
             << "\trdfs:comment " << turtleString (preset.description) << " ;\n"
             // The framework's own form of a saved state: its Base64 text of the state block.
             << "\tstate:state [\n"
             << "\t\t<" << stateKey << "> " << turtleString (FactoryPresets::stateOf (preset).toBase64Encoding()) << "\n"
             << "\t] .\n";
    return text;
}

juce::String PresetFiles::lv2ManifestWithPresets (const juce::String& manifest)
{
    // The framework writes one statement per paragraph; a paragraph that declares a preset
    // (its own, or ours from an earlier build) goes.
    juce::StringArray kept;
    // fromTokens splits at single characters, so each blank line first becomes a form feed. Line
    // endings are unified before that, or a blank line in a CRLF manifest would not be found.
    for (const auto& paragraph : juce::StringArray::fromTokens (manifest.replace ("\r\n", "\n").replace ("\n\n", "\f"), "\f", {}))
        if (paragraph.trim().isNotEmpty() && ! paragraph.contains ("a pset:Preset"))
            kept.add (paragraph.trimEnd());

    // The type line must keep the exact text the filter above looks for, or a second run would
    // list the presets twice. No prefixes are added here, so the kept paragraphs have to declare
    // them.
    for (const auto& preset : FactoryPresets::bank())
        kept.add ("<" + lv2PresetUri (preset) + ">\n"
                  "\ta pset:Preset ;\n"
                  "\tlv2:appliesTo <" + pluginUri + "> ;\n"
                  "\trdfs:label " + turtleString (preset.name) + " ;\n"
                  "\trdfs:seeAlso <presets.ttl> .");

    return kept.joinIntoString ("\n\n") + "\n";
}
