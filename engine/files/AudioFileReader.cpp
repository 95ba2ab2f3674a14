/*
 * Opens an audio file by its leading bytes and reports the frames it claims beside the frames that
 * can be decoded. For WAV and AIFF the chunks are walked to find the format and the samples, a new
 * header is built from what was found, and the framework's reader gets only that header and the
 * sample bytes, joined by PiecedStream. FLAC and Ogg Vorbis go to the framework's reader as they
 * are, while a second stream over the same file is decoded to count frames. Failures come back
 * through refuse(), with a reason and no reader.
 */
#include "AudioFileReader.h"

#include "AudioFileHeader.h"
#include "RegularFile.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <vector>

namespace AudioFileReader
{
namespace
{
Opened refuse (juce::String why)
{
    Opened opened;
    opened.whyNot = std::move (why);
    return opened;
}

// A stream made of pieces: headers written here and ranges of the real file, so that a
// reader sees a file holding only what we chose to show it.
class PiecedStream final : public juce::InputStream
{
public:
    // Owns the source because the format reader made over this stream goes on reading after the
    // function that opened the file has returned.
    explicit PiecedStream (std::unique_ptr<juce::InputStream> sourceToOwn) : source (std::move (sourceToOwn)) {}

    // Each piece starts at the total so far, so the pieces are in order without gaps, which read()
    // relies on. A source offset of -1 marks a piece held in memory.
    void addBytes (const juce::MemoryBlock& bytes) { pieces.push_back ({ total, (juce::int64) bytes.getSize(), -1, bytes }); total += (juce::int64) bytes.getSize(); }
    // The range is not checked against the source here: callers clip it to the file's length
    // first.
    void addRange (juce::int64 offset, juce::int64 length) { pieces.push_back ({ total, length, offset, {} }); total += length; }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    // Positions outside the stream are clamped, not refused. The source itself is moved only in
    // read().
    bool setPosition (juce::int64 p) override { position = juce::jlimit ((juce::int64) 0, total, p); return true; }

    // One pass over the pieces can serve a request that crosses from one to the next. With a
    // 44-byte header, 100 bytes wanted at position 40 take 4 from memory, which moves position to
    // 44, and then 96 from the file.
    int read (void* dest, int wanted) override
    {
        int done = 0;
        for (const auto& piece : pieces)
        {
            if (done >= wanted || position >= total)
                break;
            // Passes over pieces that end at or before the position, which includes empty ones.
            if (position >= piece.start + piece.length || position < piece.start)
                continue;

            const auto within = position - piece.start;
            const int n = (int) juce::jmin ((juce::int64) (wanted - done), piece.length - within);
            // Memory pieces always give all n bytes; only a file range can fall short, and a
            // failed seek counts as 0 bytes.
            int got = n;
            if (piece.sourceOffset < 0)
                std::memcpy (static_cast<char*> (dest) + done, piece.bytes.begin() + within, (size_t) n);
            else
                got = source->setPosition (piece.sourceOffset + within) ? source->read (static_cast<char*> (dest) + done, n) : 0;

            // A negative result from the source counts as nothing read, so neither counter can go
            // backwards.
            done += juce::jmax (0, got);
            position += juce::jmax (0, got);
            // After a short read the next piece must not follow, or its bytes would land where the
            // missing ones belong.
            if (got < n)
                break;
        }
        return done;
    }

private:
    struct Piece
    {
        // start is a position in the stream shown to the reader, sourceOffset one in the real
        // file.
        juce::int64 start, length, sourceOffset;
        juce::MemoryBlock bytes;
    };

    std::unique_ptr<juce::InputStream> source;
    std::vector<Piece> pieces;
    juce::int64 total = 0, position = 0;
};

// Gives an empty block when the seek fails and a short one at the end of the file, and leaves the
// stream's position moved.
juce::MemoryBlock readAt (juce::InputStream& in, juce::int64 offset, int size)
{
    juce::MemoryBlock block;
    if (in.setPosition (offset))
        in.readIntoMemoryBlock (block, size);
    return block;
}

// A block too short to hold the four bytes matches nothing, so short reads need no check of their
// own.
bool is (const juce::MemoryBlock& b, size_t at, const char* id)
{
    return b.getSize() >= at + 4 && std::memcmp (b.begin() + at, id, 4) == 0;
}

// The ID must have at least four characters; its terminator is not written.
void append (juce::MemoryBlock& b, const char* id) { b.append (id, 4); }
void appendLE32 (juce::MemoryBlock& b, juce::uint32 v) { const auto le = juce::ByteOrder::swapIfBigEndian (v); b.append (&le, 4); }
void appendLE64 (juce::MemoryBlock& b, juce::uint64 v) { const auto le = juce::ByteOrder::swapIfBigEndian (v); b.append (&le, 8); }
void appendBE32 (juce::MemoryBlock& b, juce::uint32 v) { const auto be = juce::ByteOrder::swapIfLittleEndian (v); b.append (&be, 4); }

// A whole chunk: its ID, its size in the file's byte order, its body padded to an even length.
void appendChunk (juce::MemoryBlock& b, const char* id, const juce::MemoryBlock& body, bool bigEndian)
{
    append (b, id);
    bigEndian ? appendBE32 (b, (juce::uint32) body.getSize()) : appendLE32 (b, (juce::uint32) body.getSize());
    b.append (body.getData(), body.getSize());
    // The pad byte is not counted in the size field: a 19-byte body declares 19 and takes 8 + 19 +
    // 1 = 28 bytes.
    if ((body.getSize() & 1) != 0)
        b.append ("", 1);
}

// The format's reader over `header` followed by `length` sample bytes of the real file from
// `start`: nothing else of the file reaches it.
template <typename Format>
Opened readerShowing (std::unique_ptr<juce::InputStream> in, const juce::MemoryBlock& header,
                      juce::int64 start, juce::int64 length)
{
    auto shown = std::make_unique<PiecedStream> (std::move (in));
    shown->addBytes (header);
    shown->addRange (start, length);

    Opened opened;
    // The stream is handed over here: the reader owns it, and `true` has the framework delete it
    // when no reader can be made. The reader is then null, which callers test before they fill in
    // the lengths.
    opened.reader.reset (Format().createReaderFor (shown.release(), true));
    return opened;
}

// Real recordings have a handful of chunks; past this many before the samples, it is not one.
constexpr int maxChunks = 1024;

enum class Walk { next, stop };

// The chunks after a RIFF or AIFF file's 12-byte header, in order: each one's 8-byte header,
// where its body starts and the size it declares (which may run past the file's end).
template <typename Visit>
void walkChunks (juce::InputStream& in, bool bigEndian, Visit&& visit)
{
    // Stops when fewer than 8 bytes are left for a chunk header, when the visitor asks for it, or
    // after maxChunks. The visitor may move the stream, since each header is read at an explicit
    // position.
    const auto fileSize = in.getTotalLength();
    juce::int64 pos = 12;
    for (int chunk = 0; chunk < maxChunks && pos + 8 <= fileSize; ++chunk)
    {
        const auto header = readAt (in, pos, 8);
        if (header.getSize() < 8)
            return;
        const auto* sizeBytes = header.begin() + 4;
        // Widened to 64 bits before any sum, so a declared size near 4 GB cannot wrap the position
        // round.
        const auto size = (juce::int64) (bigEndian ? juce::ByteOrder::bigEndianInt (sizeBytes)
                                                   : juce::ByteOrder::littleEndianInt (sizeBytes));
        const auto body = pos + 8;
        if (visit (header, body, size) == Walk::stop)
            return;
        // Skips the pad byte after an odd body: a chunk at 12 with size 19 has its body at 20, and
        // the next chunk starts at 20 + 19 + 1 = 40.
        pos = body + size + (size & 1);
    }
}

// PCM whose sample width is not a whole container (12 bits in 16, 20 in 24) is stored
// left-justified: read as its container, it plays right. The framework's reader only knows
// 8, 16, 24 and 32 bits and reads anything else as silence.
juce::String fixFormat (juce::MemoryBlock& fmt)
{
    // Needs at least 16 bytes in `fmt`, which openWav() checks before reading it. Returns an empty
    // string when the format can be used, otherwise the reason for refusing it; the bit width may
    // be changed in place.
    auto* bytes = static_cast<juce::uint8*> (fmt.getData());
    const auto tag = juce::ByteOrder::littleEndianShort (bytes);
    const auto channels = juce::ByteOrder::littleEndianShort (bytes + 2);
    const auto blockAlign = juce::ByteOrder::littleEndianShort (bytes + 12);
    auto bits = juce::ByteOrder::littleEndianShort (bytes + 14);

    if (tag != 1 && tag != 3 && tag != 0xfffe)
        return "its WAV encoding (format " + juce::String (tag) + ") is neither PCM nor floating point";
    // The framework's readers take the count as signed: 0xf902 would become four billion.
    if (channels == 0 || channels > AudioFileHeader::maxChannels)
        return "its header claims no channels or more than 64";

    // An extensible header names its encoding in the first two bytes of its sub-format.
    const auto encoding = tag == 0xfffe && fmt.getSize() >= 26 ? juce::ByteOrder::littleEndianShort (bytes + 24) : tag;
    const bool pcm = encoding == 1;

    // The channel count was found not to be 0 above, so the division is defined.
    if (pcm && blockAlign % channels == 0)
    {
        // Bytes per channel and frame, in bits. Stereo 20-bit samples with a block of 6 bytes give
        // 6 / 2 * 8 = 24, so 20 becomes 24; mono 12-bit samples in 2 bytes become 16.
        const int container = blockAlign / channels * 8;
        if (bits < container && (container == 16 || container == 24 || container == 32))
        {
            bits = (juce::uint16) container;
            const auto le = juce::ByteOrder::swapIfBigEndian (bits);
            // Only the width at byte 14 changes: the block size already describes the container.
            std::memcpy (bytes + 14, &le, 2);
        }
    }

    // Tested after the widening, so 12 bits in a 16-bit container pass, while a width with no
    // matching container is refused.
    if (pcm && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "its samples are " + juce::String (bits) + "-bit PCM, which cannot be decoded";
    if (encoding == 3 && bits != 32)
        return "its samples are " + juce::String (bits) + "-bit floating point, which cannot be decoded";
    return {};
}

// Collects the format and the place of the samples first, then writes a new header whose sizes
// agree with the bytes present. `in` must stay here until the walk is over, because the visitor
// reads through it.
Opened openWav (std::unique_ptr<juce::InputStream> in)
{
    const auto fileSize = in->getTotalLength();
    const auto head = readAt (*in, 0, 12);
    const bool rf64 = is (head, 0, "RF64");

    juce::MemoryBlock fmt;
    juce::int64 dataStart = -1, declaredBytes = 0, rf64DataBytes = -1;
    juce::String why;

    walkChunks (*in, false, [&] (const juce::MemoryBlock& header, juce::int64 body, juce::int64 size)
    {
        if (is (header, 0, "fmt ") && fmt.isEmpty())
        {
            // The lower limit covers the fields fixFormat() reads, the upper one bounds the memory
            // taken, and the last test makes sure the whole body is there.
            if (size < 16 || size > 1024 || body + size > fileSize)
                return why = "its WAV format chunk is damaged", Walk::stop;
            fmt = readAt (*in, body, (int) size);
        }
        else if (is (header, 0, "ds64") && rf64 && size >= 28 && body + 28 <= fileSize)
        {
            const auto ds64 = readAt (*in, body, 28);
            // The data size follows the 8-byte RIFF size. It is unsigned in the file, so it is
            // capped before the cast to keep it from turning negative.
            rf64DataBytes = (juce::int64) juce::jmin ((juce::uint64) std::numeric_limits<juce::int64>::max(),
                                                      juce::ByteOrder::littleEndianInt64 (ds64.begin() + 8));
        }
        else if (is (header, 0, "data"))
        {
            // The walk ends at the samples, so a format chunk after them would not be seen.
            if (fmt.isEmpty())
                return why = "it has no WAV format chunk before its samples", Walk::stop;
            dataStart = body;
            // In an RF64 file 0xffffffff means that the real size is in the ds64 chunk. Without
            // one the value is taken as it stands and clipped to the file's end below.
            declaredBytes = (rf64 && size == 0xffffffff && rf64DataBytes >= 0) ? rf64DataBytes : size;
            return Walk::stop;
        }
        return Walk::next;
    });

    if (why.isNotEmpty())
        return refuse (why);
    if (fmt.isEmpty() || dataStart < 0)
        return refuse ("it is not a complete WAV file (no format or no samples)");
    if (why = fixFormat (fmt); why.isNotEmpty())
        return refuse (why);

    // A header's size is only a claim: show the reader the bytes that are really there.
    const auto dataBytes = juce::jmin (declaredBytes, fileSize - dataStart);
    // The limit leaves 65535 bytes below 2^32. The header adds at most 4 + 8 + 1024 + 8 = 1044, so
    // the RIFF size still fits in 32 bits.
    const bool needs64 = dataBytes > 0xffff0000LL;
    const auto fmtPadded = (juce::int64) fmt.getSize() + (juce::int64) (fmt.getSize() & 1);
    // Counts everything after the RIFF size field: "WAVE", the ds64 chunk of 8 + 28 bytes if there
    // is one, the padded format chunk, the data header and the samples. A 16-byte format and 1000
    // sample bytes give 4 + 8 + 16 + 8 + 1000 = 1036.
    const auto riffBytes = (juce::uint64) (4 + (needs64 ? 36 : 0) + 8 + fmtPadded + 8 + dataBytes);

    juce::MemoryBlock header;
    append (header, needs64 ? "RF64" : "RIFF");
    appendLE32 (header, needs64 ? 0xffffffffu : (juce::uint32) riffBytes);
    append (header, "WAVE");
    if (needs64)
    {
        append (header, "ds64");
        appendLE32 (header, 28);
        appendLE64 (header, riffBytes);
        appendLE64 (header, (juce::uint64) dataBytes);
        // A sample count and a table length of 0 fill the chunk up to its 28 bytes: 8 + 8 + 8 + 4.
        appendLE64 (header, 0);
        appendLE32 (header, 0);
    }
    appendChunk (header, "fmt ", fmt, false);
    append (header, "data");
    appendLE32 (header, needs64 ? 0xffffffffu : (juce::uint32) dataBytes);

    auto opened = readerShowing<juce::WavAudioFormat> (std::move (in), header, dataStart, dataBytes);
    if (opened.reader == nullptr)
        return refuse ("it is a WAV file whose samples cannot be decoded");

    opened.decodedLength = juce::jmax ((juce::int64) 0, opened.reader->lengthInSamples);
    const auto bytesPerFrame = (juce::int64) opened.reader->numChannels * opened.reader->bitsPerSample / 8;
    // The claim in frames, from the size before clipping. For 16-bit stereo a claim of 4000 bytes
    // is 1000 frames; if only 2000 bytes are there, decodedLength is 500, and the gap between the
    // two shows the cut.
    opened.declaredLength = bytesPerFrame > 0 ? declaredBytes / bytesPerFrame : 0;
    opened.declaredLength = juce::jmax (opened.declaredLength, opened.decodedLength);
    return opened;
}

// The same plan as openWav(), with big-endian sizes. Here the frame count in the format chunk must
// be corrected as well as the chunk sizes.
Opened openAiff (std::unique_ptr<juce::InputStream> in)
{
    const auto fileSize = in->getTotalLength();
    const auto head = readAt (*in, 0, 12);

    juce::MemoryBlock fver, comm;
    juce::int64 ssndStart = -1, ssndBytes = 0;
    juce::String why;

    walkChunks (*in, true, [&] (const juce::MemoryBlock& header, juce::int64 body, juce::int64 size)
    {
        if (is (header, 0, "FVER") && size == 4 && body + 4 <= fileSize)
        {
            fver = readAt (*in, body, 4);
        }
        else if (is (header, 0, "COMM") && comm.isEmpty())
        {
            // 18 bytes hold the channels (2), frames (4), bits (2) and the 10-byte sample rate; an
            // AIFC chunk is longer and is copied whole.
            if (size < 18 || size > 1024 || body + size > fileSize)
                return why = "its AIFF format chunk is damaged", Walk::stop;
            comm = readAt (*in, body, (int) size);
        }
        else if (is (header, 0, "SSND"))
        {
            if (comm.isEmpty())
                return why = "it has no AIFF format chunk before its samples", Walk::stop;
            ssndStart = body;
            // Includes the 8 bytes of offset and block size that come before the samples, hence
            // the minimum of 8 below.
            ssndBytes = juce::jmin (size, fileSize - body);
            return Walk::stop;
        }
        return Walk::next;
    });

    if (why.isNotEmpty())
        return refuse (why);
    if (comm.isEmpty() || ssndStart < 0 || ssndBytes < 8)
        return refuse ("it is not a complete AIFF file (no format or no samples)");

    // The framework's reader takes the channel and frame counts as signed: past 2^15 channels
    // or 2^31 frames they turn negative. Show it the frames that are really there.
    const auto channels = juce::ByteOrder::bigEndianShort (comm.begin());
    const auto bits = juce::ByteOrder::bigEndianShort (comm.begin() + 6);
    if (channels == 0 || channels > AudioFileHeader::maxChannels)
        return refuse ("its header claims no channels or more than 64");
    // The framework's reader copies through a buffer of a few kilobytes and never advances when
    // a frame is larger than that: only the sample widths it decodes are shown to it.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse ("its samples are " + juce::String (bits) + "-bit, which cannot be decoded");
    const auto declaredFrames = (juce::int64) juce::ByteOrder::bigEndianInt (comm.begin() + 2);
    const auto bytesPerFrame = (juce::int64) channels * ((bits + 7) / 8);
    // Whole frames only: a 608-byte chunk of 24-bit stereo holds (608 - 8) / 6 = 100 frames, so a
    // claim of 150 is shown as 100.
    const auto framesThere = bytesPerFrame > 0 ? (ssndBytes - 8) / bytesPerFrame : 0;
    {
        const auto shown = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) juce::jmin (declaredFrames, framesThere));
        // Overwrites the count in the copy; declaredFrames keeps the file's own claim for
        // declaredLength.
        std::memcpy (static_cast<char*> (comm.getData()) + 2, &shown, 4);
    }

    juce::MemoryBlock header;
    append (header, "FORM");
    const auto formBytes = 4 + (fver.isEmpty() ? 0 : 12) + 8 + (juce::int64) comm.getSize() + (juce::int64) (comm.getSize() & 1) + 8 + ssndBytes;
    appendBE32 (header, (juce::uint32) juce::jmin (formBytes, (juce::int64) 0x7fffffff));
    // Keeps the file's own form type, AIFF or AIFC, since it decides how the format chunk is read.
    header.append (head.begin() + 8, 4);
    if (! fver.isEmpty())
    {
        append (header, "FVER");
        appendBE32 (header, 4);
        header.append (fver.getData(), 4);
    }
    appendChunk (header, "COMM", comm, true);
    append (header, "SSND");
    appendBE32 (header, (juce::uint32) ssndBytes);

    auto opened = readerShowing<juce::AiffAudioFormat> (std::move (in), header, ssndStart, ssndBytes);
    if (opened.reader == nullptr)
        return refuse ("it is an AIFF file whose samples cannot be decoded");

    opened.declaredLength = declaredFrames;
    opened.decodedLength = juce::jmax ((juce::int64) 0, opened.reader->lengthInSamples);
    opened.declaredLength = juce::jmax (opened.declaredLength, opened.decodedLength);
    return opened;
}

// The frames a FLAC stream really holds, decoding it to the end (or to `needed`).
juce::int64 countFlacFrames (juce::InputStream& in, juce::int64 needed)
{
    // Reaches the callbacks as their client pointer: they are lambdas without captures, as the C
    // interface needs plain functions.
    struct Count
    {
        juce::InputStream& in;
        juce::int64 frames, needed;
    } count { in, 0, needed };

    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return 0;

    const auto readBytes = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& c = *static_cast<Count*> (client);
        // Capped at 1 MiB so that the size fits in an int.
        const int got = c.in.read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));
        *bytes = (size_t) juce::jmax (0, got);
        // A read error also counts as the end of the stream, so the frames decoded before it still
        // stand.
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };
    const auto takeFrame = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* client)
    {
        auto& c = *static_cast<Count*> (client);
        c.frames += frame->header.blocksize;
        // Adds up block sizes and ignores the samples. Whole blocks are counted, so the total can
        // pass `needed`: with 10000 needed and blocks of 4096, it stops at 12288.
        return c.frames >= c.needed ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // The library requires an error callback. Nothing is done in it, because only frames that are
    // delivered count.
    const auto ignoreError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    if (FLAC__stream_decoder_init_stream (decoder, readBytes, nullptr, nullptr, nullptr, nullptr, takeFrame, nullptr,
                                          ignoreError, &count) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        // An abort from takeFrame makes the call return false, which ends the loop just as a fatal
        // error does.
        while (FLAC__stream_decoder_process_single (decoder)
               && FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM)
        {}
    }
    FLAC__stream_decoder_delete (decoder);
    return count.frames;
}

// The frames an Ogg Vorbis stream really holds, decoding it to the end (or to `needed`).
juce::int64 countVorbisFrames (juce::InputStream& in, juce::int64 needed)
{
    // With only a read callback the library treats the stream as unseekable and decodes it from
    // front to back. Without a close callback `in` stays the caller's.
    ov_callbacks callbacks {};
    callbacks.read_func = [] (void* buffer, size_t size, size_t count, void* source) -> size_t
    {
        const auto bytes = juce::jmin (size * count, (size_t) 1 << 20);
        const int got = static_cast<juce::InputStream*> (source)->read (buffer, (int) bytes);
        // Returns whole items, not bytes, as fread does.
        return size > 0 ? (size_t) juce::jmax (0, got) / size : 0;
    };

    OggVorbis_File file;
    if (ov_open_callbacks (&in, &file, nullptr, 0, callbacks) != 0)
        return 0;

    juce::int64 frames = 0;
    // A hole is a gap in the data that decoding can continue after. The limit is on the total for
    // the stream, not on holes in a row.
    for (int holes = 0; frames < needed && holes < 64;)
    {
        float** pcm = nullptr;
        int section = 0;
        // Gives samples per channel, which are frames, and at most 4096 a call; 0 is the end of
        // the stream.
        const long got = ov_read_float (&file, &pcm, 4096, &section);
        if (got == OV_HOLE)
            ++holes;
        else if (got <= 0)
            break;
        else
            frames += got;
    }
    ov_clear (&file);
    return frames;
}

// The reader's length is only the claim, so countFrames decodes the file to test it. Counting
// stops once `needed` is reached: a decodedLength below declaredLength means missing frames only
// when it is also below `needed`.
template <typename Format, typename Counter>
Opened openCompressed (const juce::File& file, std::unique_ptr<juce::InputStream> in, juce::int64 needed,
                       const char* name, Counter countFrames)
{
    Opened opened;
    opened.reader.reset (Format().createReaderFor (in.release(), true));
    if (opened.reader == nullptr)
        return refuse (juce::String ("it is a damaged ") + name + " file");

    juce::String whyNot;
    // Counting needs a stream of its own, because the reader already owns the first one and
    // depends on its position.
    const auto again = RegularFile::open (file, whyNot);
    if (again == nullptr)
        return refuse (whyNot);

    opened.declaredLength = juce::jmax ((juce::int64) 0, opened.reader->lengthInSamples);
    // The count can run past the claim by part of a block, so it is cut back to declaredLength.
    opened.decodedLength = juce::jmin (opened.declaredLength, countFrames (*again, juce::jmin (needed, opened.declaredLength)));
    return opened;
}
} // namespace

// framesNeeded matters only for FLAC and Ogg Vorbis, where it limits how much is decoded for
// counting; WAV and AIFF lengths follow from byte counts.
Opened open (const juce::File& file, juce::int64 framesNeeded)
{
    juce::String whyNot;
    auto in = RegularFile::open (file, whyNot);
    if (in == nullptr)
        return refuse (whyNot);

    const auto head = readAt (*in, 0, 12);
    // readAt() has moved the stream, and the compressed formats' readers must find it at its
    // start.
    if (! in->setPosition (0))
        return refuse ("it cannot be read");

    // RIFF and FORM are general containers, so the type at byte 8 is tested too.
    if ((is (head, 0, "RIFF") || is (head, 0, "RF64")) && is (head, 8, "WAVE"))
        return openWav (std::move (in));
    if (is (head, 0, "FORM") && (is (head, 8, "AIFF") || is (head, 8, "AIFC")))
        return openAiff (std::move (in));
    if (is (head, 0, "fLaC"))
        return openCompressed<juce::FlacAudioFormat> (file, std::move (in), framesNeeded, "FLAC", countFlacFrames);
    if (is (head, 0, "OggS"))
        return openCompressed<juce::OggVorbisAudioFormat> (file, std::move (in), framesNeeded, "Ogg Vorbis", countVorbisFrames);

    return refuse ("it is not an audio file that can be decoded (WAV, AIFF, FLAC or Ogg Vorbis)");
}
} // namespace AudioFileReader
