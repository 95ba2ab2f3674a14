// Files made to break the framework's parsers: states, settings files and audio files that
// crashed, hung or ate memory before, and the files around them that must come through whole.
#include "ReliabilitySupport.h"

#include "AudioFileHeader.h"
#include "AudioFileReader.h"
#include "SettingsFile.h"
#include "StateBlock.h"

#include <sys/resource.h>
#include <sys/stat.h>

using namespace testing_support;
using namespace reliability;

namespace
{
// Feeds malformed input to the parsers behind saved states, settings files and audio files, and
// checks that it is refused with a fitting reason while good input beside it still gets through.
// Small helpers build the input: XML framed as a state, WAV bytes written by hand, and compressed
// files made by an external program. Several tests walk a table in which `why` is a fragment of
// the expected reason, empty where the input must be accepted. Files live in a scratch folder that
// goes away with its scope. The last test replays stored findings and picks the parser by the
// start of the file name.
juce::MemoryBlock stateBlockOf (const std::string& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The layout is a fixed number, the length of the text without its terminator, the text, and a
    // zero byte, so a text of 10 characters makes 4 + 4 + 10 + 1 = 19 bytes.
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size());
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    // The stream grows the block in steps larger than what is written, and flushing trims it back.
    // Callers pass getSize() on as the size of the state, so slack at the end would become part of
    // the input.
    out.flush();
    return block;
}

// The PARAM comes after the nested elements and sets drive to 4, so a parser that got through the
// nesting shows it by that value.
std::string nested (int depth)
{
    std::string xml = "<Parameters>";
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml + "<PARAM id=\"drive\" value=\"4\"/></Parameters>";
}

juce::String base64Of (const juce::MemoryBlock& block) { return block.toBase64Encoding(); }

// createTempFile picks an unused name but makes nothing, so the constructor creates the folder;
// `dir` is declared last but is set before the constructor body runs. Deleting does not follow
// links, so what a link in the folder points to survives. Don't copy one: the first copy destroyed
// would take the folder from the other.
struct ScratchFolder
{
    ScratchFolder() { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }
    const juce::File dir = juce::File::createTempFile ("brontal-hostile");
};

// Writes the claimed size as given, without comparing it with the body, so a test can make the two
// disagree. `wav` must already begin with a RIFF header, because the size at offset 4 is rewritten
// to cover the new chunk. No pad byte is added, so bodies should have an even length.
void appendChunk (juce::MemoryBlock& wav, const char* id, const juce::MemoryBlock& body, juce::uint32 claimedSize)
{
    wav.append (id, 4);
    const auto le = juce::ByteOrder::swapIfBigEndian (claimedSize);
    wav.append (&le, 4);
    wav.append (body.getData(), body.getSize());
    // Taken after the appends, because they may move the block's memory.
    auto* riffSize = static_cast<juce::uint32*> (juce::addBytesToPointer (wav.getData(), 4));
    *riffSize = juce::ByteOrder::swapIfBigEndian ((juce::uint32) wav.getSize() - 8);
}

// A good 16-bit mono response with a metadata chunk that claims far more than it holds.
juce::MemoryBlock responseWithChunk (const juce::File& scratch, const char* id, juce::MemoryBlock body, juce::uint32 claimed)
{
    // 2,400 frames is the length the table of cases expects back, whatever the added chunk says.
    // writeWav deletes the old file first, so one scratch file can serve call after call.
    writeWav (scratch, 1, 2400, 48000.0, 16, cabinetTap);
    juce::MemoryBlock wav;
    scratch.loadFileAsData (wav);
    appendChunk (wav, id, body, claimed);
    return wav;
}

// 16 bits per container, of which `bits` are the sample, left-justified as the format says.
juce::MemoryBlock narrowPcm (int bits, int containerBytes)
{
    juce::MemoryOutputStream out;
    const int frames = 4800;
    // The RIFF size is written as 0 and filled in at the end, when the length is known. The format
    // tag lands at byte 20, after 12 bytes of RIFF header and 8 of chunk header, and the ADPCM
    // case relies on that.
    out.write ("RIFF", 4); out.writeInt (0); out.write ("WAVE", 4);
    out.write ("fmt ", 4); out.writeInt (16);
    out.writeShort (1); out.writeShort (1); out.writeInt (48000); out.writeInt (48000 * containerBytes);
    out.writeShort ((short) containerBytes); out.writeShort ((short) bits);
    out.write ("data", 4); out.writeInt (frames * containerBytes);
    for (int i = 0; i < frames; ++i)
    {
        // The sine peaks at half of full scale in `bits` bits and is then moved to the top of the
        // container: for 12 bits in 2 bytes, 0.5 * 2048 = 1024, times 16 gives 16384, half of
        // 32768. The move is a multiplication because shifting a negative number left was
        // undefined before C++20.
        const auto value = (juce::int64) (0.5 * std::sin (0.05 * i) * (double) (1 << (bits - 1))) * ((juce::int64) 1 << (containerBytes * 8 - bits));
        for (int b = 0; b < containerBytes; ++b)
            out.writeByte ((char) ((value >> (8 * b)) & 0xff));
    }
    // The size is patched in this copy. With 2-byte containers, 44 header bytes and 4,800 frames
    // make 9,644 bytes, so the RIFF size becomes 9,636.
    juce::MemoryBlock block (out.getData(), out.getDataSize());
    *static_cast<juce::uint32*> (juce::addBytesToPointer (block.getData(), 4)) = (juce::uint32) block.getSize() - 8;
    return block;
}

// Returns an empty File if sox cannot be started, runs longer than 30 seconds or reports an error,
// and the caller then skips its test. sox picks the output format from the extension of `name`.
// The source is one second at 48 kHz, so the result should hold about 48,000 frames.
juce::File soxMade (const juce::File& dir, const char* name)
{
    const auto wav = dir.getChildFile ("source.wav"), made = dir.getChildFile (name);
    writeWav (wav, 1, 48000, 48000.0, 16, [] (int, int i) { return 0.5f * std::sin (0.05f * (float) i); });
    juce::ChildProcess sox;
    if (! sox.start (juce::StringArray { "sox", wav.getFullPathName(), made.getFullPathName() }) || ! sox.waitForProcessToFinish (30000)
        || sox.getExitCode() != 0)
        return {};
    return made;
}
} // namespace

TEST (HostileFiles, StatesTheXmlParserCannotBeTrustedWithChangeNothing)
{
    // The cases that must load sit close to refused ones: an escaped '&' against a bare one, '<'
    // inside quotes against real nesting, and four nested elements against 30,000.
    const struct { const char* name; std::string xml; const char* why; } cases[] {
        { "self-referencing entity", "<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY a \"x&a;\">]>"
                                     "<Parameters><PARAM id=\"drive\" value=\"&a;\"/></Parameters>", "document type" },
        { "external entity", "<!DOCTYPE Parameters SYSTEM \"/dev/zero\"><Parameters><PARAM id=\"drive\" value=\"4\"/></Parameters>",
          "document type" },
        { "30,000 nested elements", nested (30000), "nest deeper" },
        { "processing instruction then text", "<Parameters><?x?>text<PARAM id=\"drive\" value=\"4\"/></Parameters>",
          "processing instruction" },
        { "an '&' that starts no entity, which the parser follows to the next ';'",
          "<Parameters><PARAM id=\"drive\" value=\"&x\"/>" + std::string (40, '<') + ";</Parameters>", "starts no entity" },
        { "escaped characters pass", "<Parameters><PARAM id=\"drive\" value=\"4\" note=\"a&amp;b&#x3c;\"/></Parameters>", "" },
        { "quoted nesting is not nesting", "<Parameters><PARAM id=\"drive\" value=\"4\" x=\"" + std::string (100, '<') + "\"/></Parameters>", "" },
        { "a few levels pass", nested (4), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = stateBlockOf (c.xml);
        EXPECT_TRUE (StateBlock::whyUnreadable (block.getData(), (int) block.getSize()).contains (c.why));

        VirtualAmplifierProcessor p;
        // Drive starts at 7 while the loadable states carry 4, so reading 4 afterwards means the
        // state was taken and 7 means nothing changed.
        setParam (p, ParamIDs::drive, 7.0f);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), juce::String (c.why).isEmpty() ? 4.0f : 7.0f);
    }

    // Larger than any state: refused before any parsing.
    const auto huge = stateBlockOf ("<Parameters>" + std::string (StateBlock::maxBytes, ' ') + "</Parameters>");
    // The filler alone is maxBytes long, so the tags push the state over the bound whatever it is
    // set to.
    EXPECT_TRUE (StateBlock::whyUnreadable (huge.getData(), (int) huge.getSize()).contains ("larger than"));
}

TEST (HostileFiles, TheFrameworksBase64FormIsDecodedOnlyWithASaneCount)
{
    VirtualAmplifierProcessor source;
    juce::MemoryBlock good;
    source.getStateInformation (good);
    const auto encoded = base64Of (good).toStdString();

    // The framework's text form is a decimal byte count, a dot, and characters that hold 6 bits
    // each. The first two altered counts keep the good data behind the dot, so the count alone is
    // wrong; 4294967295 would turn into -1 in a 32-bit int. "1000.AAAA" promises 1,000 bytes, but
    // four characters hold 24 bits, or 3 bytes.
    const struct { const char* name; std::string text; bool decodes; } cases[] {
        { "the framework's own encoding", encoded, true },
        { "with its trailing zero byte", encoded + std::string (1, '\0'), true },
        { "negative count", "-1." + encoded.substr (encoded.find ('.') + 1), false },
        { "count near 2^32", "4294967295." + encoded.substr (encoded.find ('.') + 1), false },
        { "count past the bound", std::to_string (StateBlock::maxBytes + 1) + ".AAAA", false },
        { "count larger than the text", "1000.AAAA", false },
        { "no count", ".AAAA", false },
        { "no dot", "AAAA", false },
        { "bytes outside the alphabet", "3.A\xc3\xa9", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        // The length goes along with the pointer, so the zero byte in the second case is part of
        // the input and not just its end.
        const auto block = StateBlock::fromBase64 (c.text.data(), c.text.size());
        EXPECT_EQ (block.has_value(), c.decodes) << c.name;
        // A mismatch in the check above does not stop the test, so the optional must be tested
        // before it is dereferenced.
        if (block && c.decodes)
        {
            EXPECT_EQ (*block, good) << c.name;
        }
    }
}

TEST (HostileFiles, AStoredResponsePathIsKeptAsWritten)
{
    // Written on Windows, or relative: not a path here, so missing, and saved back unchanged.
    for (const juce::String stored : { "C:\\Users\\me\\IRs\\cab.wav", "IRs/cab.wav", "~other/cab.wav", "/nonexistent/cab.wav" })
    {
        SCOPED_TRACE (stored);
        const auto xml = "<Parameters customImpulseResponse=\"" + stored.replace ("\\", "\\").toStdString()
                       + "\"><PARAM id=\"cabinet\" value=\"10\"/></Parameters>";
        const auto block = stateBlockOf (xml);
        VirtualAmplifierProcessor p;
        p.setStateInformation (block.getData(), (int) block.getSize());
        // The stored text must come back letter for letter. Resolving it against a folder would
        // already change "IRs/cab.wav".
        EXPECT_EQ (p.getCustomImpulseResponsePath(), stored);
        EXPECT_TRUE (p.takeRestoreProblem().contains (stored));

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        // Looks at the attribute in the saved XML instead of asking the processor again, so the
        // check covers what a later load would be given.
        const auto back = StateBlock::parse (saved.getData(), (int) saved.getSize());
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->getStringAttribute ("customImpulseResponse"), stored);
    }
}

TEST (HostileFiles, AudioFilesAreReadInBoundedMemoryAndForWhatTheyHold)
{
    ScratchFolder scratch;
    const auto file = scratch.dir.getChildFile ("case.wav"), helper = scratch.dir.getChildFile ("helper.wav");

    // The chunk's size is true here and the count inside it is false: after the 4-byte count, 188
    // bytes have room for 7 whole points of 24 bytes, not for 2,147,483,647.
    juce::MemoryBlock cuePoints (24 * 8);
    *static_cast<juce::uint32*> (cuePoints.getData()) = 0x7fffffff; // the count
    // A smpl body is 36 bytes of fixed fields and then 24 bytes for each loop. There is room for
    // one loop, and element 7, at byte 28, is the count that says otherwise.
    juce::MemoryBlock loops (36 + 24);
    static_cast<juce::uint32*> (loops.getData())[7] = 0x7fffffff;    // the loop count
    const juce::MemoryBlock tiny ("abcd", 4);

    juce::MemoryBlock cueOnly;
    cueOnly.append ("RIFF\x12\0\0\0WAVE", 12);
    appendChunk (cueOnly, "cue ", juce::MemoryBlock ("\xff\xff", 2), 0xfffffff0u);

    // `frames` is the length that must be decoded, 0 where nothing opens. Damaged metadata must
    // not cost the audio, so the five damaged responses still give 2,400 frames. The last case
    // takes an ordinary 16-bit file and changes its format tag from 1 to 2.
    const struct { const char* name; juce::MemoryBlock bytes; bool opens; int frames; const char* why; } cases[] {
        { "26 bytes: a cue chunk and nothing else", cueOnly, false, 0, "not a complete WAV" },
        { "cue chunk claiming 2^31 points", responseWithChunk (helper, "cue ", cuePoints, (juce::uint32) cuePoints.getSize()), true, 2400, "" },
        { "cue chunk claiming 4 GB", responseWithChunk (helper, "cue ", tiny, 0xfffffff0u), true, 2400, "" },
        { "smpl chunk claiming 2^31 loops", responseWithChunk (helper, "smpl", loops, (juce::uint32) loops.getSize()), true, 2400, "" },
        { "LIST chunk claiming 4 GB", responseWithChunk (helper, "LIST", juce::MemoryBlock ("adtl", 4), 0xfffffff0u), true, 2400, "" },
        { "iXML chunk claiming 2 GB", responseWithChunk (helper, "iXML", tiny, 0x7ffffff0u), true, 2400, "" },
        { "12-bit PCM in 16-bit containers", narrowPcm (12, 2), true, 4800, "" },
        { "20-bit PCM in 24-bit containers", narrowPcm (20, 3), true, 4800, "" },
        { "ADPCM", [] { auto b = narrowPcm (16, 2); static_cast<char*> (b.getData())[20] = 2; return b; }(), false, 0,
          "neither PCM nor floating point" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        AudioFileReader::Opened opened;
        // Opening and reading both run under the watch, so the allocation limit covers the two
        // together. `opened` is declared outside so that its fields can be checked afterwards.
        const auto reading = watchThread ([&]
        {
            opened = AudioFileReader::open (file);
            if (opened.reader != nullptr)
            {
                // Sized by decodedLength, so a length taken from a false claim would also show up
                // as a huge allocation.
                juce::AudioBuffer<float> samples ((int) opened.reader->numChannels, (int) opened.decodedLength);
                opened.reader->read (&samples, 0, (int) opened.decodedLength, 0, true, true);
                // The response starts at 1.0 and the sine peaks at 0.5. A 12-bit sample left 16
                // times too small would peak near 0.03 and fail.
                EXPECT_GT (samples.getMagnitude (0, 0, samples.getNumSamples()), 0.1f) << "decoded as silence";
            }
        });
        // The limit is 1 MiB. The longest case needs 4,800 floats, or 19,200 bytes, for its
        // samples, while the false claims run to gigabytes.
        EXPECT_LT (reading.largestAllocation, (std::size_t) 1 << 20);
        EXPECT_EQ (opened.reader != nullptr, c.opens) << opened.whyNot;
        EXPECT_EQ (opened.decodedLength, c.frames);
        EXPECT_TRUE (opened.whyNot.contains (c.why)) << opened.whyNot;
    }

    // Not files at all: answered at once, never opened for reading.
    ::mkfifo (scratch.dir.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600);
    // Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end, so without
    // the check of the file type this would hang instead of failing.
    for (const auto& [path, why] : { std::pair { scratch.dir.getChildFile ("fifo.wav"), "not a regular file" },
                                     std::pair { juce::File ("/dev/zero"), "not a regular file" },
                                     std::pair { scratch.dir, "folder" },
                                     std::pair { scratch.dir.getChildFile ("missing.wav"), "no such file" } })
        EXPECT_TRUE (AudioFileReader::open (path).whyNot.contains (why)) << path.getFullPathName();
}

TEST (HostileFiles, CompressedFilesLastAsLongAsTheyDecode)
{
    ScratchFolder scratch;
    for (const char* name : { "take.flac", "take.ogg" })
    {
        SCOPED_TRACE (name);
        const auto made = soxMade (scratch.dir, name);
        // Skipping leaves the whole test, so if the FLAC file cannot be made the Ogg file is not
        // tried either.
        if (made == juce::File())
            GTEST_SKIP() << "sox cannot write " << name;

        const auto whole = AudioFileReader::open (made);
        ASSERT_NE (whole.reader, nullptr) << whole.whyNot;
        // For an undamaged file the length found by decoding and the length in the header must
        // agree exactly; the wider tolerance below is for what the encoder makes of the 48,000
        // frames.
        EXPECT_EQ (whole.decodedLength, whole.declaredLength);
        EXPECT_NEAR ((double) whole.decodedLength, 48000.0, 2000.0);

        // Named as something else: opened by what it holds.
        const auto misnamed = scratch.dir.getChildFile (juce::String (name) + ".wav");
        made.copyFileTo (misnamed);
        EXPECT_NE (AudioFileReader::open (misnamed).reader, nullptr);

        // Cut to a tenth: the header still claims the whole take.
        juce::MemoryBlock bytes;
        made.loadFileAsData (bytes);
        const auto cut = scratch.dir.getChildFile (juce::String ("cut-") + name);
        cut.replaceWithData (bytes.getData(), bytes.getSize() / 10);
        const auto shortened = AudioFileReader::open (cut);
        // A cut file may be refused or opened short, and both are accepted. If it opens, a tenth
        // of the bytes should give roughly 4,800 frames, and the bound of a quarter, about 12,000,
        // leaves room for data that is spread unevenly.
        if (shortened.reader != nullptr)
        {
            EXPECT_LT (shortened.decodedLength, whole.decodedLength / 4);
            EXPECT_LE (shortened.decodedLength, shortened.declaredLength);
        }
    }
}

namespace
{
// `values` goes in as it stands, so callers must escape anything that XML would read as markup.
juce::String settingsWith (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

juce::String filterState (const juce::String& encoded)
{
    return "  <VALUE name=\"filterState\" val=\"" + encoded + "\"/>\n";
}

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    // With a negative delay, PropertiesFile neither saves at a change nor starts a timer. It
    // writes when asked to, or when it is destroyed with changes pending.
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace

TEST (HostileFiles, AnUnreadableSettingsFileIsSetAsideWhole)
{
    VirtualAmplifierProcessor source;
    juce::MemoryBlock good;
    source.getStateInformation (good);
    const auto doctypeState = stateBlockOf ("<!DOCTYPE P [<!ENTITY a \"x&a;\">]><Parameters/>");

    // A line takes 29 to 33 bytes, so 80,000 keys come to about 2.6 MB and 10,000 to about 320 KB.
    // The first must trip the size bound; the second must get past it and trip the bound on the
    // number of keys.
    const auto keys = [] (int count)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << "  <VALUE name=\"k" << i << "\" val=\"1\"/>\n";
        return text.toString();
    };

    // The damage sits at different depths: in the file's own XML, in XML held escaped inside a
    // value, and in a state encoded inside filterState. The file cut short loses 30 characters: 14
    // of the closing tag's line, 4 that end the VALUE line and the last 12 of the encoded state,
    // so it stops inside an open attribute.
    const struct { const char* name; juce::String text; const char* why; } cases[] {
        { "self-referencing entity", "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a \"x&a;\">]>"
                                     "<PROPERTIES><VALUE name=\"windowX\" val=\"&a;\"/></PROPERTIES>", "document type" },
        { "40,000 nested elements", "<PROPERTIES>" + juce::String::repeatedString ("<a>", 40000) + "</PROPERTIES>", "nest deeper" },
        { "80,000 keys", settingsWith (keys (80000)), "larger than" },
        { "10,000 keys", settingsWith (keys (10000)), "more than" },
        { "cut short", settingsWith (filterState (base64Of (good))).dropLastCharacters (30), "not well-formed" },
        { "a device rate with a ten-digit exponent, which the framework's number reader overflows on",
          settingsWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP audioDeviceRate=\"4.8e5555555555\"/>\n  </VALUE>\n"),
          "exponent" },
        { "another root", "<SETTINGS><VALUE name=\"windowX\" val=\"12\"/></SETTINGS>", "not a settings file" },
        { "a value holding a DOCTYPE once unescaped",
          settingsWith ("  <VALUE name=\"audioSetup\" val=\"&lt;!DOCTYPE a [&lt;!ENTITY a &quot;x&amp;a;&quot;&gt;]&gt;&lt;a/&gt;\"/>\n"),
          "document type" },
        { "filterState sized -1", settingsWith (filterState ("-1.AAAAAAAAAAAAAAAA")), "encoding" },
        { "filterState sized near 2^32", settingsWith (filterState ("4294967295.AAAA")), "encoding" },
        { "filterState holding a DOCTYPE", settingsWith (filterState (base64Of (doctypeState))), "document type" },
        { "a good file", settingsWith (filterState (base64Of (good)) + "  <VALUE name=\"windowX\" val=\"12\"/>\n"), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case keeps the name ending in ".unreadable" free; if it were
        // taken, the file would be set aside under a numbered name.
        ScratchFolder scratch;
        const auto path = scratch.dir.getChildFile ("Brontal.settings");
        const auto bytes = c.text.toStdString();
        ASSERT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));

        const auto prepared = SettingsFile::prepare (path);
        if (juce::String (c.why).isEmpty())
        {
            EXPECT_TRUE (prepared.problem.isEmpty()) << prepared.problem;
            EXPECT_EQ (prepared.file, path);
            // Loads the accepted file with the framework's own class, to show that it is still
            // usable after the checks.
            juce::PropertiesFile settings (prepared.file, settingsOptions());
            EXPECT_EQ (settings.getIntValue ("windowX"), 12);
            continue;
        }

        EXPECT_TRUE (prepared.problem.contains (c.why)) << prepared.problem;
        EXPECT_FALSE (path.exists());
        juce::MemoryBlock kept;
        path.getSiblingFile ("Brontal.settings.unreadable").loadFileAsData (kept);
        EXPECT_EQ (kept, juce::MemoryBlock (bytes.data(), bytes.size())) << "the user's file was not kept";
    }
}

TEST (HostileFiles, SettingsPathsThatAreNotPlainFiles)
{
    // The steps share one path and depend on their order: what is set aside stays in the folder,
    // so the FIFO takes the plain ".unreadable" name and the link after it gets "-2".
    ScratchFolder scratch;
    const auto path = scratch.dir.getChildFile ("Brontal.settings");
    const auto good = settingsWith ("  <VALUE name=\"windowX\" val=\"12\"/>\n");

    // A FIFO is never opened (that would wait for a writer for ever): it goes aside.
    ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);
    auto prepared = SettingsFile::prepare (path);
    EXPECT_TRUE (prepared.problem.contains ("not a regular file")) << prepared.problem;
    EXPECT_EQ (prepared.file, path);
    EXPECT_TRUE (path.getSiblingFile ("Brontal.settings.unreadable").exists());
    EXPECT_FALSE (path.exists());

    // A link to a device: the link goes aside, the device is left alone.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (path, true));
    prepared = SettingsFile::prepare (path);
    EXPECT_TRUE (prepared.problem.contains ("not a regular file")) << prepared.problem;
    // exists() follows a link and reports on its target, so the link itself has to be asked about
    // separately.
    EXPECT_FALSE (path.exists() || path.isSymbolicLink());
    EXPECT_TRUE (path.getSiblingFile ("Brontal.settings.unreadable-2").isSymbolicLink()) << "the link was not kept";

    // A link into a dotfiles folder: read and saved through it, and the link stays a link.
    const auto dotfiles = scratch.dir.getChildFile ("dotfiles");
    dotfiles.createDirectory();
    const auto target = dotfiles.getChildFile ("Brontal.settings");
    target.replaceWithText (good);
    ::chmod (target.getFullPathName().toRawUTF8(), 0600);
    ASSERT_TRUE (target.createSymbolicLink (path, true));
    prepared = SettingsFile::prepare (path);
    EXPECT_TRUE (prepared.problem.isEmpty()) << prepared.problem;
    // The caller is given the link's target, so a save that replaces the file replaces the target
    // and leaves the link in place.
    EXPECT_EQ (prepared.file, target);
    {
        // The inner scope destroys the settings object before the file is read back, so no later
        // write can come from it.
        juce::PropertiesFile settings (prepared.file, settingsOptions());
        settings.setValue ("windowX", 40);
        EXPECT_TRUE (SettingsFile::save (settings));
    }
    EXPECT_TRUE (path.isSymbolicLink());
    EXPECT_TRUE (target.loadFileAsString().contains ("val=\"40\""));
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file-type bits. A newly made file would commonly get wider permissions
    // than 0600, so a save that forgot to carry the mode over would show.
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the file's mode was not kept";

    // A read-only file is the user's choice: left as it is.
    path.deleteFile();
    path.replaceWithText (good);
    ::chmod (path.getFullPathName().toRawUTF8(), 0444);
    prepared = SettingsFile::prepare (path);
    EXPECT_TRUE (prepared.problem.isEmpty());
    if (::geteuid() != 0) // root may write anything
    {
        EXPECT_FALSE (prepared.writable);
    }

    // Settings that cannot be kept at all are said to be so.
    const auto fileAsFolder = scratch.dir.getChildFile ("config");
    fileAsFolder.replaceWithText ("not a folder");
    // The parent of this path is a regular file, so no settings folder can be made there.
    EXPECT_TRUE (SettingsFile::prepare (fileAsFolder.getChildFile ("Brontal.settings")).problem.contains ("is a file, not a folder"));
}

// What the fuzzers found, kept as they found it: each file goes where its target sent it.
TEST (HostileFiles, WhatTheFuzzersFoundIsHandled)
{
    const juce::File findings (BRONTAL_FUZZ_FINDINGS_DIR);
    const auto files = findings.findChildFiles (juce::File::findFiles, false);
    // Without this an empty folder would pass, because the loop would have nothing to run.
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto name = file.getFileName();

        if (name.startsWith ("set_state") || name.startsWith ("render_state_file"))
        {
            // The parser looped for ever or the framework's number reader overflowed on these;
            // now they return at once with every parameter in its range.
            VirtualAmplifierProcessor p;
            p.setStateInformation (bytes.getData(), (int) bytes.getSize());
            for (const auto& spec : ParameterTable::specs())
            {
                const float value = getParam (p, spec.id);
                // Written as two comparisons that must both hold, so NaN fails too.
                EXPECT_TRUE (value >= spec.minimum && value <= spec.maximum) << spec.id << " = " << value;
            }
        }
        else if (name.startsWith ("settings_file"))
        {
            ScratchFolder scratch;
            const auto path = scratch.dir.getChildFile ("Brontal.settings");
            path.replaceWithData (bytes.getData(), bytes.getSize());
            EXPECT_TRUE (SettingsFile::prepare (path).problem.isNotEmpty());
            juce::MemoryBlock kept;
            path.getSiblingFile ("Brontal.settings.unreadable").loadFileAsData (kept);
            EXPECT_EQ (kept, bytes);
        }
        else if (name.startsWith ("audio_input"))
        {
            ScratchFolder scratch;
            // The name has no extension, so the contents have to decide the format.
            const auto path = scratch.dir.getChildFile ("input");
            path.replaceWithData (bytes.getData(), bytes.getSize());
            const auto opened = AudioFileReader::open (path);
            EXPECT_GE (opened.decodedLength, 0);
            EXPECT_LE (opened.decodedLength, opened.declaredLength);
            if (opened.reader != nullptr)
            {
                // Read as the renderer reads: the framework's reader looped for ever on some.
                EXPECT_LE (opened.reader->numChannels, AudioFileHeader::maxChannels);
                // At most 65,536 frames are read, which bounds both the time and the buffer
                // however long the file decodes. The buffer keeps at least one frame even when the
                // decoded length is 0.
                const int frames = (int) juce::jmin (opened.decodedLength, (juce::int64) 65536);
                juce::AudioBuffer<float> samples ((int) opened.reader->numChannels, juce::jmax (1, frames));
                EXPECT_TRUE (opened.reader->read (&samples, 0, frames, 0, true, true));
            }
            else
            {
                EXPECT_TRUE (opened.whyNot.isNotEmpty());
            }
        }
        else
        {
            // A finding whose name matches no prefix fails the test, so it cannot sit in the
            // folder unchecked.
            ADD_FAILURE() << "no target named in " << name;
        }
    }
}
