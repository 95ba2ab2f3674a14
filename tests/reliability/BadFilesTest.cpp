// Impulse responses and state files as users and disks actually produce them.
#include "ReliabilitySupport.h"

#include "AtomicFile.h"
#include "OfflineRenderer.h"
#include "StateBlock.h"
#include "XmlText.h"
#include "ImpulseResponseFile.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace testing_support;
using namespace reliability;

namespace
{
// Hands damaged, oversized and odd WAV files, state blocks and command lines to the processor and
// the offline renderer, then checks what they kept. Input that can be used has to load and play
// finite audio; input that cannot has to be refused, with the earlier response, parameters or
// files left as they were. The WAV cases start from a well-formed file or raw bytes and go through
// one table, while the state cases are built or damaged byte by byte in memory. Processors and
// temporary files are created inside the tests, so the fixed case table is what they have in
// common.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The load result is dropped, so a missing file comes back as an empty block.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

// Overwrites the little-endian 32-bit field at `offset` bytes after the chunk `id` starts.
void patchChunk (const juce::File& f, const char* id, int offset, juce::uint32 value)
{
    auto data = bytesOf (f);
    auto* bytes = static_cast<char*> (data.getData());
    for (size_t i = 0; i + 4 < data.getSize(); ++i)
    {
        // The first match wins, and `offset` counts from the id itself: bytes 0 to 3 are the id, 4
        // to 7 the chunk size, and the body starts at 8. Offset 4 therefore rewrites a chunk's
        // size. The caller must pick an offset whose four bytes still lie inside the file.
        if (std::memcmp (bytes + i, id, 4) == 0)
        {
            // WAV fields are little-endian whatever the host is. The copy goes through memcpy
            // because a chunk can start at an address not aligned for a 32-bit store.
            const auto le = juce::ByteOrder::swapIfBigEndian (value);
            std::memcpy (bytes + i + (size_t) offset, &le, 4);
            // The file keeps its length and its samples; only the patched field now disagrees with
            // them.
            f.replaceWithData (data.getData(), data.getSize());
            return;
        }
    }
    // Without a match the file stays unpatched, and the failure is recorded so that the case
    // cannot pass as an ordinary file.
    ADD_FAILURE() << "no " << id << " chunk";
}

// One row of the impulse response table. `make` writes the file at the path it is given, replacing
// what the previous case left there. `usable` says whether the load must succeed, and it also
// chooses between the two sets of checks after the load. `expectedSize` is asked only for usable
// cases, with the length the processor reports; the default accepts any length.
struct IrCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
    bool usable;
    std::function<bool (int)> expectedSize = [] (int) { return true; };
};

const std::vector<IrCase>& irCases()
{
    // After resampling to the processing rate, a capped response is at most this long.
    constexpr int maxLength = (int) (ImpulseResponseFile::maxSeconds * rate) + 64;
    // Built on the first call and kept, so the returned reference stays valid. The size checks can
    // use `maxLength` without capturing it because it is a compile-time constant.
    static const std::vector<IrCase> all {
        { "empty file", [] (const juce::File& f) { f.replaceWithText ({}); }, false },
        { "text named .wav", [] (const juce::File& f) { f.replaceWithText ("not a wave file at all"); }, false },
        { "random bytes", [] (const juce::File& f)
          {
              // A fixed seed gives the same bytes on every run, so a failure can be repeated.
              juce::Random r (5);
              juce::MemoryBlock b (5000);
              for (size_t i = 0; i < b.getSize(); ++i) b[i] = (char) r.nextInt (256);
              f.replaceWithData (b.getData(), b.getSize());
          }, false },
        { "header only, cut after 40 bytes", [] (const juce::File& f)
          {
              // A plain WAV header takes 44 bytes (12 for RIFF, 24 for the format chunk, 8 for the
              // data chunk's id and size), so a 40-byte cut ends before the first sample.
              writeWav (f, 2, 1000, rate, 16, cabinetTap);
              auto b = bytesOf (f);
              f.replaceWithData (b.getData(), 40);
          }, false },
        { "digital silence", [] (const juce::File& f) { writeWav (f, 2, 4800, rate, 24, [] (int, int) { return 0.0f; }); }, false },
        { "sample rate 1 Hz", [] (const juce::File& f)
          {
              writeWav (f, 1, 4800, rate, 16, cabinetTap);
              // Offset 12 is the sample rate: 4 bytes of id, 4 of size, 2 of format tag and 2 of
              // channel count come before it.
              patchChunk (f, "fmt ", 12, 1);
          }, false },
        { "sample rate 4 GHz", [] (const juce::File& f)
          {
              writeWav (f, 1, 4800, rate, 16, cabinetTap);
              // The value fits an unsigned 32-bit field but turns into -294967296 when read as a
              // signed int, so this covers both an absurd rate and a negative one.
              patchChunk (f, "fmt ", 12, 4000000000u);
          }, false },
        { "8-bit header claiming 0xfa00 channels and 2 GB of data (found by fuzzing)", [] (const juce::File& f)
          {
              juce::MemoryBlock b;
              b.loadFromHexString (
                  "52494646ec00000057415645666d742010000000010000fa2256000022560000"
                  "0100080064617461c800007c502c1713207e6088adcadadbceb59573543d3132"
                  "3f55718ea8bac3c1b4a0886f5a4c464954667b90a2adb1ada293806f61585559"
                  "637181909ba2a39f968a7c70676161756e78848e969a99958d847a726c828282"
                  "8281807f7e7d7d7d7e7e");
              f.replaceWithData (b.getData(), b.getSize());
          }, false },
        { "mono 16-bit", [] (const juce::File& f) { writeWav (f, 1, 4800, 44100.0, 16, cabinetTap); }, true },
        { "stereo 24-bit", [] (const juce::File& f) { writeWav (f, 2, 4800, rate, 24, cabinetTap); }, true },
        { "4 channels", [] (const juce::File& f) { writeWav (f, 4, 4800, rate, 16, cabinetTap); }, true },
        { "8-bit", [] (const juce::File& f) { writeWav (f, 1, 4800, rate, 8, cabinetTap); }, true },
        { "96 kHz float", [] (const juce::File& f) { writeWav (f, 2, 9600, 96000.0, 32, cabinetTap); }, true },
        { "float with NaN and Inf samples", [] (const juce::File& f)
          {
              // Sample 3 is NaN in both channels and sample 7 is minus infinity in the second one
              // only; the rest is the normal tap. The file counts as usable, so the load must cope
              // with those samples, and the finite-output check below shows whether one of them
              // reached the audio.
              writeWav (f, 2, 4800, rate, 32, [] (int ch, int i)
              {
                  if (i == 3) return std::numeric_limits<float>::quiet_NaN();
                  if (i == 7 && ch == 1) return -std::numeric_limits<float>::infinity();
                  return cabinetTap (ch, i);
              });
          }, true },
        { "float samples of 1e38", [] (const juce::File& f)
          {
              // Finite as a float, whose limit is about 3.4e38, but the square of such a sample
              // overflows single precision to infinity. The response must still load and play
              // finite audio.
              writeWav (f, 1, 4800, rate, 32, [] (int ch, int i) { return 1.0e38f * cabinetTap (ch, i); });
          }, true },
        { "header claims 2^31 bytes of data", [] (const juce::File& f)
          {
              writeWav (f, 1, 4800, rate, 16, cabinetTap);
              // Offset 4 is the data chunk's size. The claim amounts to 1073741816 mono 16-bit
              // samples where 4800 exist, and the bound of 10000 shows that the length follows the
              // samples really present.
              patchChunk (f, "data", 4, 0x7ffffff0u);
          }, true, [] (int size) { return size < 10000; } },
        { "three minutes of noise", [] (const juce::File& f)
          {
              juce::Random r (1);
              // 7938000 samples, which would be 8640000 after resampling to 48 kHz. The size check
              // proves that the length cap was applied.
              writeWav (f, 1, 180 * 44100, 44100.0, 16, [&r] (int, int) { return r.nextFloat() - 0.5f; });
          }, true, [] (int size) { return size <= maxLength; } },
    };
    return all;
}
} // namespace

TEST (BadFiles, ImpulseResponsesNeitherCrashNorSilenceTheRig)
{
    // A short response of its own length (185 samples once trimmed), unlike any case below.
    const juce::TemporaryFile good (".wav"), bad (".wav");
    // Both channels get the same decay, which has fallen to about 1e-4 by sample 184 (exp of
    // -9.2).
    writeWav (good.getFile(), 2, 2400, rate, 24, [] (int, int i) { return std::exp (-0.05f * (float) i); });

    for (const auto& c : irCases())
    {
        SCOPED_TRACE (c.name);
        c.make (bad.getFile());

        // A new processor for each case, so a response left by an earlier case cannot satisfy the
        // waits below.
        VirtualAmplifierProcessor p;
        prepare (p, rate, blockSize);
        p.loadCustomImpulseResponse (good.getFile());
        // The new response takes effect while blocks are being processed, so its size means
        // nothing until this wait has succeeded.
        ASSERT_TRUE (processUntilImpulseResponse (p, blockSize, rate, [] (int size) { return size > 1; }));
        const int goodSize = p.getCustomIrSize();
        auto before = sine (2, 24000, rate, 110.0, 0.3f);
        processInBlocks (p, before, blockSize);
        // Measured over the second half only, which leaves the first quarter of a second for the
        // sound to settle. One channel is enough as the reference, since the input and the good
        // response are the same in both.
        const float reference = before.getRMSLevel (0, 12000, 12000);

        // Whatever the header claims, nothing is sized beyond a capped stereo response.
        auto result = juce::Result::ok();
        const auto loading = watchThread ([&] { result = p.loadCustomImpulseResponse (bad.getFile()); });
        // 64 MiB. Sizing a float buffer from the case that claims 2^31 bytes of data would take
        // about 4 GiB, so trusting a header shows up here even if the load is refused afterwards.
        EXPECT_LT (loading.largestAllocation, (std::size_t) 64 << 20);
        EXPECT_EQ (result.wasOk(), c.usable) << result.getErrorMessage();
        EXPECT_EQ (result.getErrorMessage().isEmpty(), c.usable);
        // This holds for refused files too: the good response is still loaded, and the cabinet
        // selection must not fall back to a built-in one.
        EXPECT_TRUE (p.isCustomIrLoaded());
        EXPECT_EQ (p.getCabinetIndex(), ParameterTable::customIrCabinetIndex);

        if (c.usable)
        {
            // Every usable case differs in length from the good response.
            ASSERT_TRUE (processUntilImpulseResponse (p, blockSize, rate, [&] (int size) { return size != goodSize; }));
            // Checked only after the wait, because until the swap the processor still reports the
            // good response's size.
            EXPECT_TRUE (c.expectedSize (p.getCustomIrSize())) << "size " << p.getCustomIrSize();
        }
        else
        {
            // Keeps what it had.
            processUntilImpulseResponse (p, blockSize, rate, [] (int) { return true; });
            EXPECT_EQ (p.getCustomIrSize(), goodSize);
        }

        // The same tone, length and level as before the load, so the two measurements can be
        // compared directly.
        auto out = sine (2, 24000, rate, 110.0, 0.3f);
        processInBlocks (p, out, blockSize);
        EXPECT_TRUE (allFinite (out));
        for (int ch = 0; ch < 2; ++ch)
        {
            // A usable response may change the level freely, so it only has to stay above silence.
            // After a refused one the good response must still be playing, so the level has to be
            // within 10% of the earlier one.
            const float level = out.getRMSLevel (ch, 12000, 12000);
            if (c.usable)
                EXPECT_GT (level, 1.0e-5f) << "channel " << ch; // a normalised response plays quietly
            else
                EXPECT_NEAR (level, reference, 0.1f * reference) << "channel " << ch;
        }
    }
}

TEST (BadFiles, RandomAndMangledStateBlocksLeaveEveryParameterInRange)
{
    VirtualAmplifierProcessor source;
    enableEverything (source);
    juce::MemoryBlock good;
    source.getStateInformation (good);

    // The fixed seed makes the round number in a failure message enough to reproduce the block.
    juce::Random random (11);
    // One processor takes all 400 blocks without being reset, so each block meets whatever state
    // the earlier ones left.
    VirtualAmplifierProcessor p;
    prepare (p, rate, blockSize);

    for (int round = 0; round < 400; ++round)
    {
        juce::MemoryBlock block;
        if (round % 2 == 0)
        {
            // Random bytes, sometimes behind a valid magic number and length.
            block.setSize ((size_t) random.nextInt (300));
            for (size_t i = 0; i < block.getSize(); ++i) block[i] = (char) random.nextInt (256);
            // Every second random block, if it has room, gets the good block's first 8 bytes. The
            // length in them describes the good block and not this one, so the claimed and real
            // sizes can disagree.
            if (round % 4 == 0 && block.getSize() >= 8)
                block.copyFrom (good.getData(), 0, 8);
        }
        else
        {
            // A good block with flipped bytes, cut short or with a few bytes' garbage.
            block = good;
            // Draws 1 to 8 and runs exactly that often: a start value of 1 is decremented to 0,
            // passes once, then stops at -1. Two draws may hit the same byte.
            for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                block[(size_t) random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);
            // The new size is always below the old one and can be 0, so the cut may fall inside
            // the header or the text.
            if (random.nextBool())
                block.setSize ((size_t) random.nextInt ((int) block.getSize()), true);
        }

        p.setStateInformation (block.getData(), (int) block.getSize());

        for (const auto& spec : ParameterTable::specs())
        {
            const float v = getParam (p, spec.id);
            // Written as two comparisons that must both hold, so NaN fails as well: it compares
            // false with either bound.
            ASSERT_TRUE (v >= spec.minimum && v <= spec.maximum) << spec.id << " = " << v << " in round " << round;
        }
    }

    // One of the blocks may have switched the power off, so it is turned on again before the audio
    // check.
    setParam (p, ParamIDs::power, 1.0f);
    auto out = sine (2, 24000, rate, 110.0, 0.3f);
    processInBlocks (p, out, blockSize);
    EXPECT_TRUE (allFinite (out));
}

TEST (BadFiles, RendererNeverLeavesAHalfWrittenFile)
{
    const auto dir = juce::File::createTempFile ("brontal-render");
    ASSERT_TRUE (dir.createDirectory());
    const auto input = writeWav (dir.getChildFile ("in.wav"), 1, 4800, rate, 16, cabinetTap);
    const auto output = dir.getChildFile ("out.wav");
    const auto state = dir.getChildFile ("saved.state");
    const auto junkState = dir.getChildFile ("junk.state");
    const auto junkIr = dir.getChildFile ("junk.wav");
    output.replaceWithText ("previous render");
    state.replaceWithText ("previous state");
    // Begins with the same four bytes that writing 0x21324356 gives in the XML tests below, so
    // this file has to be refused for what follows the magic number.
    junkState.replaceWithText ("\x56\x43\x32\x21 definitely not a state");
    // The RIFF and WAVE tags stand where a real file has them, but no chunk follows.
    junkIr.replaceWithText ("RIFF....WAVE");

    auto parse = [&] (juce::StringArray args)
    {
        const auto parsed = parseRenderArguments (args, dir);
        EXPECT_TRUE (parsed.options.has_value()) << parsed.error;
        // If parsing fails, the expectation above records it and default options are returned, so
        // an empty optional is never dereferenced. Relative names resolve against `dir`.
        return parsed.options.value_or (RenderOptions {});
    };

    // Failures leave the old files exactly as they were, and no temporary files behind.
    for (const auto& args : { juce::StringArray { "in.wav", "out.wav", "--state", "junk.state", "--save-state", "saved.state" },
                              juce::StringArray { "in.wav", "out.wav", "--ir", "junk.wav" },
                              juce::StringArray { "--save-state", "saved.state", "--state", "junk.state" } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto outcome = runRenderer (parse (args), {});
        EXPECT_FALSE (outcome.ok);
        EXPECT_FALSE (outcome.error.isEmpty());
        EXPECT_EQ (output.loadFileAsString(), "previous render");
        EXPECT_EQ (state.loadFileAsString(), "previous state");
        // The five are in.wav, out.wav, saved.state, junk.state and junk.wav. A sixth would be a
        // leftover temporary file.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 5);
    }

    // A good run replaces both with complete files.
    const auto outcome = runRenderer (parse ({ "in.wav", "out.wav", "--no-tail", "--save-state", "saved.state" }), {});
    ASSERT_TRUE (outcome.ok) << outcome.error;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the `true` has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // With --no-tail nothing is added after the input, so 4800 samples in give 4800 out.
    EXPECT_EQ (reader->lengthInSamples, 4800);
    const auto saved = bytesOf (state);
    // Parsing succeeds only if the header and the XML text are both whole, so this rules out a
    // truncated state file.
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()), nullptr);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 5);

    dir.deleteRecursively();
}

TEST (BadFiles, DevicesAndPipesAreRefusedRatherThanReadForEver)
{
    // /dev/zero used to be read until memory ran out, and a FIFO blocked the renderer for good.
    const auto dir = juce::File::createTempFile ("brontal-devices");
    ASSERT_TRUE (dir.createDirectory());
    const auto fifo = dir.getChildFile ("pipe.wav");
    // Nobody ever opens the writing end, so a plain blocking open for reading would wait here for
    // good.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    writeWav (dir.getChildFile ("in.wav"), 1, 480, rate, 16, cabinetTap);

    for (const auto& path : { juce::String ("/dev/zero"), fifo.getFullPathName() })
    {
        SCOPED_TRACE (path);
        for (const auto& flag : { "--state", "--ir" })
        {
            // The input file is valid, which leaves the state or response path as the reason for
            // the failure. Parsing accepts such a path; it is the run that refuses it.
            const auto parsed = parseRenderArguments ({ "in.wav", "out.wav", flag, path }, dir);
            ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
            const auto outcome = runRenderer (*parsed.options, {});
            EXPECT_FALSE (outcome.ok);
            EXPECT_TRUE (outcome.error.contains ("not a regular file")) << outcome.error;
        }
        // As the audio input, the same path is turned down already while parsing.
        EXPECT_FALSE (parseRenderArguments ({ path, "out.wav" }, dir).options.has_value());

        // The processor's own loader has to refuse the path too, without help from the renderer's
        // checks.
        VirtualAmplifierProcessor p;
        EXPECT_TRUE (p.loadCustomImpulseResponse (juce::File (path)).failed());
        EXPECT_FALSE (p.isCustomIrLoaded());
    }
    dir.deleteRecursively();
}

TEST (BadFiles, RendererArgumentsThatAreNotUtf8AreRefused)
{
    // A Latin-1 file name: the framework's strings overran their buffer on it (found by fuzzing).
    const char* latin1[] { "brontal-render", "in.wav", "o.wav", "--save-state", "aga\xc0n.state" };
    EXPECT_FALSE (commandLineArguments (5, latin1).has_value());

    // 0xE2 opens a three-byte sequence and only one continuation byte follows, so a decoder that
    // trusts the lead byte would run over the terminator.
    const char* truncatedSequence[] { "brontal-render", "\xe2\x82" };
    EXPECT_FALSE (commandLineArguments (2, truncatedSequence).has_value());

    const char* fine[] { "brontal-render", "caf\xc3\xa9.wav", "out.wav" };
    const auto args = commandLineArguments (3, fine);
    ASSERT_TRUE (args.has_value());
    // Three entries give two arguments because the program name is dropped.
    EXPECT_EQ (args->size(), 2);
    EXPECT_EQ ((*args)[0], juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.wav")));
}

TEST (BadFiles, StateBlocksWithBrokenUtf8AreIgnored)
{
    // Found by fuzzing: a lead byte without its continuation bytes made the framework's XML
    // parser read past its buffer. Such a block now changes nothing, in the processor and
    // in the renderer.
    const struct { const char* name; std::string bytes; bool wellFormed; } texts[] {
        { "ascii", "drive", true },
        { "two-byte e acute", "caf\xc3\xa9", true },
        { "four-byte emoji", "\xf0\x9f\x8e\xb8", true },
        { "zero byte inside", std::string ("a\0b", 3), true },
        { "lead byte then ascii", "aga\xc0n", false },
        { "lead byte at the end", "abc\xe2\x82", false },
        { "lone continuation byte", "\x80", false },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
    };
    for (const auto& t : texts)
        EXPECT_EQ (XmlText::isWellFormedUtf8 (t.bytes.data(), t.bytes.size()), t.wellFormed) << t.name;

    VirtualAmplifierProcessor source;
    setParam (source, ParamIDs::drive, 3.5f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    auto* text = static_cast<char*> (block.getData());
    // The XML text starts after 8 bytes, 4 of magic number and 4 of length. indexOf counts
    // characters, which equal bytes here only while the text before the match is ASCII.
    const auto at = juce::String (juce::CharPointer_UTF8 (text + 8)).indexOf ("id=\"drive\"");
    // A missing match gives -1, and the write below would then land in the wrong place.
    ASSERT_GT (at, 0);
    // Position `at` + 2 is the equals sign, so 0xC0 ends up directly before the opening quote,
    // which is no continuation byte.
    text[8 + at + 2] = (char) 0xc0; // <PARAM i\xc0="drive" ...

    VirtualAmplifierProcessor p;
    // Differs from the 3.5 stored in the block, so a partly applied block would show.
    setParam (p, ParamIDs::drive, 7.0f);
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 7.0f);

    const auto dir = juce::File::createTempFile ("brontal-utf8");
    ASSERT_TRUE (dir.createDirectory());
    dir.getChildFile ("broken.state").replaceWithData (block.getData(), block.getSize());
    const auto parsed = parseRenderArguments ({ "--save-state", "out.state", "--state", "broken.state" }, dir);
    ASSERT_TRUE (parsed.options.has_value());
    const auto outcome = runRenderer (*parsed.options, {});
    EXPECT_FALSE (outcome.ok);
    EXPECT_FALSE (dir.getChildFile ("out.state").exists());
    dir.deleteRecursively();
}

TEST (BadFiles, StateBlocksThatWouldHangTheXmlParserAreIgnored)
{
    // Found by fuzzing: the framework's XML parser loops for ever on a processing instruction
    // followed by text inside an element. Such blocks change nothing and return at once.
    const struct { const char* name; const char* xml; bool accepted; } cases[] {
        { "plain", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"drive\" value=\"4\"/></Parameters>", true },
        { "no declaration", "<Parameters><PARAM id=\"drive\" value=\"4\"/></Parameters>", true },
        { "instruction then text", "<Parameters><?x?>text<PARAM id=\"drive\" value=\"4\"/></Parameters>", false },
        { "second declaration", "<?xml version=\"1.0\"?><Parameters>v<?xml version=\"1.0\"?>alue</Parameters>", false },
        { "unterminated declaration", "<?xml version=\"1.0\" <Parameters/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock block;
        // The block is laid out by hand as the framework stores XML: magic number, text length
        // without the terminator, the text, then a zero byte. The integers are written
        // little-endian.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (c.xml));
        out.write (c.xml, std::strlen (c.xml));
        out.writeByte (0);
        // The stream is still alive when the block is read, so flushing is what trims the block to
        // the bytes written.
        out.flush();

        VirtualAmplifierProcessor p;
        setParam (p, ParamIDs::drive, 7.0f);
        const auto started = juce::Time::getMillisecondCounter();
        p.setStateInformation (block.getData(), (int) block.getSize());
        // The counter is an unsigned 32-bit value, so the difference stays right even if it wraps
        // during the call.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), c.accepted ? 4.0f : 7.0f);
    }
}

TEST (BadFiles, RestoredStateSavesAsWhatIsPlaying)
{
    // Found by fuzzing: a PARAM with a repeated "value" attribute left the parameter and the
    // saved tree disagreeing, so saving after restoring changed the sound.
    const char* xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>"
                      "<PARAM id=\"reverbSize\" value=\"0.ix\" value=\"3.0\"/><PARAM id=\"drive\" value=\"4\"/>"
                      "<PARAM id=\"drive\" value=\"9\"/><PARAM id=\"bass\"/><PARAM id=\"nope\" value=\"1\"/></Parameters>";
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (xml));
        out.write (xml, std::strlen (xml));
        out.writeByte (0);
    }

    VirtualAmplifierProcessor p;
    // Set away from the default of 5, so that the check below can tell a reset from an untouched
    // parameter.
    setParam (p, ParamIDs::bass, 2.0f);
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 4.0f);  // the first of two children counts
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::bass), 5.0f);   // no value: the default, as before

    std::vector<float> restored;
    for (const auto& spec : ParameterTable::specs())
        restored.push_back (getParam (p, spec.id));

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    VirtualAmplifierProcessor q;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    // The second processor sees only the saved block, so any parameter whose live value differs
    // from the saved tree shows up here. This is the check that covers reverbSize, whose repeated
    // attribute has no fixed expected value above.
    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_FLOAT_EQ (getParam (q, ParameterTable::specs()[i].id), restored[i]) << ParameterTable::specs()[i].id;
}


TEST (BadFiles, AStateWriteCutShortKeepsTheOldFile)
{
    const auto dir = juce::File::createTempFile ("brontal-atomic");
    ASSERT_TRUE (dir.createDirectory());
    const auto target = dir.getChildFile ("lead.state");
    target.replaceWithText ("previous state");
    // Sixteen times the 4096-byte limit set below, so the write cannot finish under it.
    juce::MemoryBlock data (64 * 1024);
    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 7);

    // A file size limit cuts writes short the way a full disk does, without needing one.
    rlimit normal {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &normal), 0);
    // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the limit
    // returns an error instead.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. With the hard limit kept, the process may raise the soft one
    // again without privileges.
    const rlimit limited { 4096, normal.rlim_max };
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
    bool limitBites = false, written = true;
    {
        // A plain write that must fail, proving that the limit is in force; otherwise the check on
        // the atomic write would say nothing.
        const auto probe = dir.getChildFile ("probe");
        juce::FileOutputStream out (probe);
        limitBites = out.openedOk() && ! out.write (data.getData(), data.getSize());
    }
    written = AtomicFile::write (target, data);
    // The limit and the handler are restored before any assertion, because a failed ASSERT leaves
    // the test at once and later tests would inherit both.
    setrlimit (RLIMIT_FSIZE, &normal);
    std::signal (SIGXFSZ, oldHandler);

    ASSERT_TRUE (limitBites);
    EXPECT_FALSE (written);
    EXPECT_EQ (target.loadFileAsString(), "previous state");
    // The two files are lead.state and the probe.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 2) << "a temporary file was left behind";

    // Without the limit the whole block replaces the old file.
    EXPECT_TRUE (AtomicFile::write (target, data));
    juce::MemoryBlock back;
    ASSERT_TRUE (target.loadFileAsData (back));
    EXPECT_EQ (back, data);
    dir.deleteRecursively();
}
