// A stand-in audio interface for the Wine checks: an in-process ASIO driver with 2 inputs and
// 2 outputs of 32-bit float at 44.1, 48 or 96 kHz and 32 to 1024 frames. A thread at the buffer
// period plays a WAV file into the inputs and records what the host writes to the outputs.
// Told by its environment:
//   BRONTAL_TEST_ASIO_INPUT        WAV file played into both inputs from each start (mono, or
//                                  the first two channels); BRONTAL_TEST_ASIO_INPUT_<rate> at that rate
//   BRONTAL_TEST_ASIO_RECORD       prefix: each start records PREFIX-<n>.wav (float, the rate then)
//                                  and adds "start <n> <rate> <frames>" to PREFIX.log
//   BRONTAL_TEST_ASIO_CONTROL      a file polled while running: "reset", "buffer N" or "rate R" asks
//                                  the host to reset, to take the new preferred size, or follows a
//                                  new clock rate (then the only rate offered); removed when read
//   BRONTAL_TEST_ASIO_FAIL         "init" or "createBuffers" makes that call fail
#include "iasiodrv.h"

#include <olectl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// {6B1E3C52-9A4D-4F7E-8C21-5D0B7A93E4F1}
const CLSID driverClass = { 0x6b1e3c52, 0x9a4d, 0x4f7e, { 0x8c, 0x21, 0x5d, 0x0b, 0x7a, 0x93, 0xe4, 0xf1 } };
const char* const driverName = "Brontal Test ASIO";
constexpr long numChannels = 2, minFrames = 32, maxFrames = 1024;
const double rates[] = { 44100.0, 48000.0, 96000.0 };

HMODULE module = nullptr;
// DllCanUnloadNow answers yes only when all three are zero. Threads count as well as objects
// because the stream threads are detached and run this module's code, possibly after their driver
// object is gone.
std::atomic<long> objectCount { 0 }, lockCount { 0 }, threadCount { 0 };

std::string environment (const char* name)
{
    char value[2048];
    // On success the result is the length without the terminator, but for a value that does not
    // fit it is the size needed. The upper bound therefore turns an overlong value into an empty
    // string, the same as an unset one.
    const DWORD n = GetEnvironmentVariableA (name, value, sizeof (value));
    return n > 0 && n < sizeof (value) ? std::string (value, n) : std::string();
}

// What outlives one driver object: the host releases and creates the driver again on a reset.
struct DeviceState
{
    // Guards every field below. The control thread changes them while the host asks for rates and
    // sizes on its own threads. It is not recursive, so it must be released before calling the
    // host or another method that takes it.
    std::mutex lock;
    double rate = 48000.0;
    double lockedRate = 0; // a clock the driver follows: then the only rate offered
    long preferredFrames = 256;
    // Numbers the recordings. It keeps counting when the host recreates the driver, so a later
    // start in the same process does not overwrite an earlier file.
    int starts = 0;
} device;

void appendLog (const std::string& line)
{
    const auto prefix = environment ("BRONTAL_TEST_ASIO_RECORD");
    if (prefix.empty())
        return;
    // Opened and closed for each line, so a test reading the log sees an entry as soon as the call
    // returns.
    if (auto* f = std::fopen ((prefix + ".log").c_str(), "a"))
    {
        std::fprintf (f, "%s\n", line.c_str());
        std::fclose (f);
    }
}

// Mono or multichannel WAV, 16-bit integer or 32-bit float: the first two channels as floats.
bool readWav (const std::string& path, std::vector<float>& left, std::vector<float>& right)
{
    FILE* f = std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), f)) > 0;)
        bytes.insert (bytes.end(), chunk, chunk + n);
    std::fclose (f);

    // Bytes are combined lowest first, the order RIFF files use.
    auto u16 = [&] (size_t at) { return (uint32_t) bytes[at] | (uint32_t) bytes[at + 1] << 8; };
    auto u32 = [&] (size_t at) { return u16 (at) | u16 (at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;

    uint32_t format = 0, channels = 0, bits = 0;
    // Walks the chunks by their declared sizes, skipping unknown ones, and returns at the first
    // data chunk that follows a format chunk.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32 (at + 4);
        // A data chunk that claims more bytes than the file has is read as far as the file goes.
        const size_t body = at + 8, end = body + size > bytes.size() ? bytes.size() : body + size;
        if (std::memcmp (&bytes[at], "fmt ", 4) == 0 && size >= 16)
        {
            format = u16 (body);
            channels = u16 (body + 2);
            bits = u16 (body + 14);
            if (format == 0xfffe && size >= 26)
                format = u16 (body + 24); // the sub-format's first two bytes
        }
        else if (std::memcmp (&bytes[at], "data", 4) == 0 && channels > 0)
        {
            const bool isFloat = format == 3 && bits == 32, isShort = format == 1 && bits == 16;
            if (! isFloat && ! isShort)
                return false;
            const size_t frameBytes = channels * bits / 8;
            // Steps by whole frames, 4 bytes for 16-bit stereo and 8 for float stereo; an
            // incomplete frame at the end is dropped.
            for (size_t p = body; p + frameBytes <= end; p += frameBytes)
            {
                float s[2];
                for (uint32_t c = 0; c < 2; ++c)
                {
                    // A mono file has no second channel, so channel 0 is read for both sides.
                    // Channels past the second are stepped over.
                    const size_t q = p + (c < channels ? c : 0) * (bits / 8);
                    if (isFloat)
                    {
                        // The four bytes are the float's bit pattern, so they are copied and not
                        // converted.
                        const uint32_t v = u32 (q);
                        std::memcpy (&s[c], &v, 4);
                    }
                    else
                    {
                        // The cast through int16_t restores the sign: 0x8000 becomes -32768 and so
                        // -1.0, while 0x7fff becomes just under 1.0.
                        s[c] = (float) (int16_t) u16 (q) / 32768.0f;
                    }
                }
                left.push_back (s[0]);
                right.push_back (s[1]);
            }
            return true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of 5 bytes is
        // followed by the next one after 6.
        at = body + size + (size & 1);
    }
    return false;
}

// A float WAV whose header is brought up to date after each append, so that it can be read
// while the driver runs.
class WavRecorder
{
public:
    // Truncates an existing file of that name. If it cannot be opened, file stays null and
    // append() and close() do nothing.
    bool open (const std::string& path, double rate)
    {
        file = std::fopen (path.c_str(), "wb+");
        sampleRate = (uint32_t) rate;
        frames = 0;
        return file != nullptr && writeHeader();
    }

    void append (const float* interleaved, size_t numFrames)
    {
        if (file == nullptr || numFrames == 0)
            return;
        // The last header update left the file position just after the header, so each append has
        // to go back to the end.
        std::fseek (file, 0, SEEK_END);
        std::fwrite (interleaved, sizeof (float) * numChannels, numFrames, file);
        frames += numFrames;
        // The header is rewritten after the samples, so its sizes count only frames that have
        // already been handed to the file.
        writeHeader();
        std::fflush (file);
    }

    void close()
    {
        if (file != nullptr)
            std::fclose (file);
        file = nullptr;
    }

private:
    bool writeHeader()
    {
        const uint32_t dataBytes = (uint32_t) (frames * numChannels * sizeof (float));
        const uint32_t bytesPerFrame = numChannels * sizeof (float);
        unsigned char h[44];
        auto put16 = [&] (int at, uint32_t v) { h[at] = (unsigned char) v; h[at + 1] = (unsigned char) (v >> 8); };
        auto put32 = [&] (int at, uint32_t v) { put16 (at, v & 0xffff); put16 (at + 2, v >> 16); };
        std::memcpy (h, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, plus the
        // samples.
        put32 (4, 36 + dataBytes);
        std::memcpy (h + 8, "WAVEfmt ", 8);
        put32 (16, 16);
        // Format 3 is floating point, the tag readWav checks for along with 32 bits.
        put16 (20, 3);
        put16 (22, numChannels);
        put32 (24, sampleRate);
        put32 (28, sampleRate * bytesPerFrame);
        put16 (32, bytesPerFrame);
        put16 (34, 32);
        std::memcpy (h + 36, "data", 4);
        put32 (40, dataBytes);
        std::fseek (file, 0, SEEK_SET);
        return std::fwrite (h, 1, sizeof (h), file) == sizeof (h);
    }

    FILE* file = nullptr;
    uint32_t sampleRate = 0;
    size_t frames = 0;
};

// One run from createBuffers to disposeBuffers. The clock and control threads hold it too: a host
// may keep the clock thread waiting inside its callback (on its own lock) while it stops the
// driver and disposes the buffers, so stop() never waits for them for long and nothing they
// use is freed under them.
struct Stream
{
    ASIOCallbacks callbacks {};
    long frames = 0;
    double rate = 0;
    // One vector per channel, holding both buffer halves end to end. An empty vector marks a
    // channel the host did not ask for. The host keeps raw pointers into these, so they must not
    // be resized once createBuffers has returned.
    std::vector<float> inputs[numChannels], outputs[numChannels];
    std::vector<float> left, right; // the input file
    // stop() clears running to ask both threads to end; each thread sets its own done flag as it
    // finishes. The done flags begin as true so that the first start() is not taken for one with
    // threads left over.
    std::atomic<bool> running { false }, clockDone { true }, controlDone { true };
    std::atomic<uint64_t> played { 0 };
    std::mutex recordLock;
    std::vector<float> pending; // recorded frames, interleaved, not yet written
    WavRecorder recorder;

    void drain()
    {
        std::vector<float> chunk;
        {
            // Only the swap happens under the lock, so the clock thread is never held up by the
            // disk write that follows. The samples are taken out even when no recorder file is
            // open, which keeps pending from growing.
            std::lock_guard<std::mutex> g (recordLock);
            chunk.swap (pending);
        }
        recorder.append (chunk.data(), chunk.size() / numChannels);
    }
};

// The clock: one buffer half per period, as the hardware would ask for it.
void runClock (std::shared_ptr<Stream> s)
{
    SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency (&frequency);
    QueryPerformanceCounter (&now);
    const long frames = s->frames;
    // The period in counter ticks, kept as a double so that its fraction is not lost at every
    // buffer. With 256 frames at 48 kHz and a 10 MHz counter it is about 53333.3 ticks, or 5.33
    // ms.
    const double period = (double) frames / s->rate * (double) frequency.QuadPart;
    double due = (double) now.QuadPart;
    long half = 0;
    size_t position = 0;
    std::vector<float> block ((size_t) (numChannels * frames));

    while (s->running)
    {
        for (long c = 0; c < numChannels; ++c)
        {
            // The host did not ask for this input, so there is no memory to fill.
            if (s->inputs[c].empty())
                continue;
            const auto& source = c == 0 ? s->left : s->right;
            // Half 0 starts at the beginning of the vector and half 1 at frames, matching the two
            // pointers createBuffers gave the host. Past the end of the input the half is filled
            // with silence.
            float* to = s->inputs[c].data() + half * frames;
            for (long i = 0; i < frames; ++i)
                to[i] = position + (size_t) i < source.size() ? source[position + (size_t) i] : 0.0f;
        }
        // The host reads this half's inputs and writes its outputs during the call, so the inputs
        // are filled before it and the outputs collected after it. It may block here for as long
        // as it likes.
        s->callbacks.bufferSwitch (half, ASIOTrue);
        for (long c = 0; c < numChannels; ++c)
            for (long i = 0; i < frames; ++i)
                block[(size_t) (i * numChannels + c)] = s->outputs[c].empty() ? 0.0f : s->outputs[c][(size_t) (half * frames + i)];
        {
            // The clock only appends to memory; runControl does the file writing.
            std::lock_guard<std::mutex> g (s->recordLock);
            s->pending.insert (s->pending.end(), block.begin(), block.end());
        }
        position += (size_t) frames;
        s->played += (uint64_t) frames;
        half = 1 - half;

        // Counted from the previous due time and not from now, so a late wake-up delays one buffer
        // without shifting all those after it.
        due += period;
        for (;;)
        {
            QueryPerformanceCounter (&now);
            const double ahead = due - (double) now.QuadPart;
            if (ahead <= 0)
                break;
            const double ms = ahead * 1000.0 / (double) frequency.QuadPart;
            // Sleeps to about a millisecond before the due time and then only yields. With 5.3 ms
            // to go it sleeps 4 ms, and the rest passes in Sleep (0) calls, since a longer sleep
            // could overshoot.
            Sleep (ms > 2.0 ? (DWORD) (ms - 1.0) : 0);
        }
        // A lag of up to eight periods, about 43 ms at 256 frames and 48 kHz, is made up by
        // buffers sent back to back; beyond that the schedule restarts from now.
        if ((double) now.QuadPart - due > 8 * period) // far behind (a loaded machine): no burst
            due = (double) now.QuadPart;
    }
    s->clockDone = true;
    --threadCount;
}

// Off the clock thread: the recording's file and the control file, and the host's messages.
void runControl (std::shared_ptr<Stream> s)
{
    const auto path = environment ("BRONTAL_TEST_ASIO_CONTROL");
    // Outlasts the clock thread, because a callback still in progress at stop() adds one more
    // block to pending. The drain after the loop collects whatever came after the last pass.
    while (s->running || ! s->clockDone)
    {
        Sleep (20);
        s->drain();
        // Once the stream is stopping only the recording is served; no further command is read and
        // no message is sent to the host.
        if (path.empty() || ! s->running)
            continue;
        FILE* f = std::fopen (path.c_str(), "r");
        if (f == nullptr)
            continue;
        char command[64] = {};
        long value = 0;
        // Yields 1 for a lone word such as "reset" and 2 for "buffer 512". An empty file yields
        // less than 1 and is dropped after being deleted.
        const int read = std::fscanf (f, "%63s %ld", command, &value);
        std::fclose (f);
        // Deleted before the command is carried out, so that one file triggers one action even if
        // the host takes long to respond.
        DeleteFileA (path.c_str());
        if (read < 1)
            continue;
        const std::string c (command);
        appendLog ("control " + c + (read > 1 ? " " + std::to_string (value) : std::string()));
        if (c == "reset")
        {
            s->callbacks.asioMessage (kAsioResetRequest, 0, nullptr, nullptr);
        }
        else if (c == "buffer" && value >= minFrames && value <= maxFrames)
        {
            {
                // The lock is confined to this scope. On the message below the host may call
                // getBufferSize, which takes the same lock, and would deadlock if it were still
                // held.
                std::lock_guard<std::mutex> g (device.lock);
                device.preferredFrames = value;
            }
            s->callbacks.asioMessage (kAsioBufferSizeChange, value, nullptr, nullptr);
        }
        else if (c == "rate" && value > 0)
        {
            {
                std::lock_guard<std::mutex> g (device.lock);
                // Setting lockedRate makes canSampleRate refuse every other rate. The running
                // stream keeps the rate it started with; the new one applies from the next
                // start().
                device.lockedRate = device.rate = (double) value;
            }
            s->callbacks.sampleRateDidChange ((double) value);
        }
    }
    s->drain();
    // The file is closed before controlDone is set, since stop() takes that flag to mean that the
    // recording is complete.
    s->recorder.close();
    s->controlDone = true;
    --threadCount;
}

class TestDriver final : public IASIO
{
public:
    TestDriver() { ++objectCount; }
    ~TestDriver()
    {
        // Ends a stream the host left running. The threads hold their own reference to it, so they
        // can finish after this object is gone.
        disposeBuffers();
        --objectCount;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override
    {
        // Hosts ask for the driver's own class ID as the interface.
        if (iid == IID_IUnknown || iid == driverClass)
        {
            *object = static_cast<IASIO*> (this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG) ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because no member may be read after delete this.
        const long left = --references;
        if (left == 0)
            delete this;
        return (ULONG) left;
    }

    ASIOBool init (void*) override
    {
        if (environment ("BRONTAL_TEST_ASIO_FAIL") == "init")
        {
            // Kept for getErrorMessage, through which the host fetches the reason after a failed
            // call.
            error = "The test driver was told to fail init";
            appendLog ("init failed");
            return ASIOFalse;
        }
        appendLog ("init");
        return ASIOTrue;
    }
    void getDriverName (char* name) override { std::snprintf (name, 32, "%s", driverName); }
    long getDriverVersion() override { return 1; }
    void getErrorMessage (char* text) override { std::snprintf (text, 124, "%s", error.c_str()); }

    ASIOError start() override
    {
        if (stream == nullptr)
            return ASE_InvalidMode;
        if (stream->running)
            return ASE_OK;
        // A wait in stop() that ran out leaves threads behind. Starting again now would put two
        // clocks on the same buffers and recorder.
        if (! stream->clockDone || ! stream->controlDone)
            return ASE_HWMalfunction; // the last run's threads are still held by the host

        int segment;
        {
            std::lock_guard<std::mutex> g (device.lock);
            segment = ++device.starts;
            // Rate and start number are taken under one lock, and the rate then stays fixed for
            // the run: the input file, the recording's header and the clock period all depend on
            // it.
            stream->rate = device.rate;
        }
        loadInput (*stream);
        const auto prefix = environment ("BRONTAL_TEST_ASIO_RECORD");
        // A recording that cannot be opened does not fail the start; the stream then runs
        // unrecorded.
        if (! prefix.empty())
            stream->recorder.open (prefix + "-" + std::to_string (segment) + ".wav", stream->rate);
        appendLog ("start " + std::to_string (segment) + " " + std::to_string ((long) stream->rate) + " "
                   + std::to_string (stream->frames));

        // The flags and the thread count are set before the threads exist. Set later, the clock
        // could see running still false and end at once, or the module could be reported as
        // unloadable with a thread starting.
        stream->running = true;
        stream->clockDone = stream->controlDone = false;
        threadCount += 2;
        // Each thread gets its own shared_ptr to the stream. They are detached and not joined,
        // because a join would hang if the host keeps the clock waiting on a lock held by the
        // thread that calls stop().
        std::thread (runClock, stream).detach();
        std::thread (runControl, stream).detach();
        return ASE_OK;
    }

    ASIOError stop() override
    {
        if (stream == nullptr || ! stream->running)
            return ASE_OK;
        // The clock leaves after its current buffer and the control thread after its next 20 ms
        // sleep, so the wait is usually short. A call from inside a host callback uses up all 500
        // rounds, as that thread cannot finish meanwhile; the result is ASE_OK either way.
        stream->running = false;
        // Wait for the file to be complete, unless the host holds the clock in its callback.
        for (int i = 0; i < 500 && ! (stream->clockDone && stream->controlDone); ++i)
            Sleep (1);
        return ASE_OK;
    }

    ASIOError getChannels (long* numInputs, long* numOutputs) override
    {
        *numInputs = *numOutputs = numChannels;
        return ASE_OK;
    }
    // Reports one buffer each way; before createBuffers the preferred size stands in for it.
    ASIOError getLatencies (long* inputLatency, long* outputLatency) override
    {
        *inputLatency = *outputLatency = stream != nullptr ? stream->frames : currentPreferred();
        return ASE_OK;
    }
    ASIOError getBufferSize (long* minSize, long* maxSize, long* preferredSize, long* granularity) override
    {
        *minSize = minFrames;
        *maxSize = maxFrames;
        *preferredSize = currentPreferred();
        *granularity = -1; // powers of two
        return ASE_OK;
    }
    ASIOError canSampleRate (ASIOSampleRate rate) override
    {
        std::lock_guard<std::mutex> g (device.lock);
        // A followed clock replaces the list: locked to 44100, even 48000 is refused, and a locked
        // rate outside the list is accepted.
        if (device.lockedRate > 0)
            return rate == device.lockedRate ? ASE_OK : ASE_NoClock;
        for (double r : rates)
            if (r == rate)
                return ASE_OK;
        return ASE_NoClock;
    }
    ASIOError getSampleRate (ASIOSampleRate* rate) override
    {
        std::lock_guard<std::mutex> g (device.lock);
        *rate = device.rate;
        return ASE_OK;
    }
    ASIOError setSampleRate (ASIOSampleRate rate) override
    {
        // canSampleRate takes device.lock itself, so this check has to come before the lock below.
        if (canSampleRate (rate) != ASE_OK)
            return ASE_NoClock;
        if (stream != nullptr && stream->running)
            return ASE_InvalidMode;
        std::lock_guard<std::mutex> g (device.lock);
        device.rate = rate;
        return ASE_OK;
    }
    ASIOError getClockSources (ASIOClockSource* clocks, long* numSources) override
    {
        // On entry numSources is the room in the host's array, on return the number of entries
        // filled.
        if (*numSources < 1)
            return ASE_InvalidParameter;
        clocks[0] = {};
        clocks[0].associatedChannel = clocks[0].associatedGroup = -1;
        clocks[0].isCurrentSource = ASIOTrue;
        std::snprintf (clocks[0].name, sizeof (clocks[0].name), "Internal");
        *numSources = 1;
        return ASE_OK;
    }
    ASIOError setClockSource (long reference) override { return reference == 0 ? ASE_OK : ASE_InvalidParameter; }
    ASIOError getSamplePosition (ASIOSamples* position, ASIOTimeStamp* time) override
    {
        const uint64_t p = stream != nullptr ? stream->played.load() : 0;
        // ASIO splits 64-bit values into two 32-bit halves: position 2^32 + 5 gives hi 1 and lo 5.
        position->hi = (unsigned long) (p >> 32);
        position->lo = (unsigned long) p;
        // Milliseconds to nanoseconds, so the time advances in the coarse steps of the tick count.
        const uint64_t ns = (uint64_t) GetTickCount64() * 1000000u;
        time->hi = (unsigned long) (ns >> 32);
        time->lo = (unsigned long) ns;
        return ASE_OK;
    }
    ASIOError getChannelInfo (ASIOChannelInfo* info) override
    {
        if (info->channel < 0 || info->channel >= numChannels)
            return ASE_InvalidParameter;
        // A channel is active once createBuffers has given it memory; an empty vector or no stream
        // at all means inactive.
        const bool active = stream != nullptr && ! (info->isInput ? stream->inputs : stream->outputs)[info->channel].empty();
        info->isActive = active ? ASIOTrue : ASIOFalse;
        info->channelGroup = 0;
        info->type = ASIOSTFloat32LSB;
        std::snprintf (info->name, sizeof (info->name), "%s %ld", info->isInput ? "In" : "Out", info->channel + 1);
        return ASE_OK;
    }

    ASIOError createBuffers (ASIOBufferInfo* infos, long count, long bufferSize, ASIOCallbacks* hostCallbacks) override
    {
        if (environment ("BRONTAL_TEST_ASIO_FAIL") == "createBuffers")
        {
            error = "The test driver was told to fail createBuffers";
            appendLog ("createBuffers failed");
            return ASE_NoMemory;
        }
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299
        // is 296 and is refused. Up to four entries are accepted, two inputs and two outputs.
        if (bufferSize < minFrames || bufferSize > maxFrames || (bufferSize & (bufferSize - 1)) != 0
            || count < 1 || count > 2 * numChannels || hostCallbacks == nullptr)
            return ASE_InvalidMode;

        disposeBuffers();
        // Built aside and stored in stream only at the end. The old stream is already gone, so a
        // bad channel number below leaves the driver without any.
        auto next = std::make_shared<Stream>();
        next->frames = bufferSize;
        next->callbacks = *hostCallbacks;
        for (long i = 0; i < count; ++i)
        {
            auto& info = infos[i];
            if (info.channelNum < 0 || info.channelNum >= numChannels)
                return ASE_InvalidParameter;
            auto& buffer = (info.isInput ? next->inputs : next->outputs)[info.channelNum];
            // Room for two halves: with 256 frames the vector has 512 samples and the second
            // pointer starts at sample 256.
            buffer.assign ((size_t) (2 * bufferSize), 0.0f);
            info.buffers[0] = buffer.data();
            info.buffers[1] = buffer.data() + bufferSize;
        }
        stream = std::move (next);
        return ASE_OK;
    }

    ASIOError disposeBuffers() override
    {
        // Does nothing without a stream, so this can be called repeatedly, as createBuffers and
        // the destructor do.
        stop();
        stream.reset(); // the threads keep theirs until they end
        return ASE_OK;
    }

    ASIOError controlPanel() override { return ASE_NotPresent; }
    ASIOError future (long selector, void*) override
    {
        // ASIO's future call reports a supported selector with ASE_SUCCESS and not with ASE_OK.
        return selector == kAsioCanReportOverload ? ASE_SUCCESS : ASE_InvalidParameter;
    }
    // Nothing to do here: runClock collects the outputs as soon as bufferSwitch returns.
    ASIOError outputReady() override { return ASE_OK; }

private:
    static long currentPreferred()
    {
        std::lock_guard<std::mutex> g (device.lock);
        return device.preferredFrames;
    }

    static void loadInput (Stream& s)
    {
        // The file for the exact rate wins, for example BRONTAL_TEST_ASIO_INPUT_48000 at 48 kHz.
        // With neither variable set nothing is loaded and the inputs carry silence; an unreadable
        // file is logged but does not fail the start.
        auto path = environment (("BRONTAL_TEST_ASIO_INPUT_" + std::to_string ((long) s.rate)).c_str());
        if (path.empty())
            path = environment ("BRONTAL_TEST_ASIO_INPUT");
        if (! path.empty() && ! readWav (path, s.left, s.right))
            appendLog ("cannot read " + path);
    }

    // Starts at 1 for the creator, which CreateInstance gives up again with Release.
    std::atomic<long> references { 1 };
    std::string error;
    std::shared_ptr<Stream> stream;
};

class Factory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory)
        {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The one factory is a static object and is never deleted, so the counts are constants and
    // QueryInterface has no need to call AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance (IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* driver = new TestDriver();
        // The new driver holds one reference and a successful query adds the host's. The Release
        // then leaves the host as sole owner, or deletes the driver if the interface was refused.
        const HRESULT result = driver->QueryInterface (iid, object);
        driver->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer (BOOL lock) override
    {
        lock ? ++lockCount : --lockCount;
        return S_OK;
    }
} factory;

std::string classString()
{
    wchar_t wide[64];
    // Writes the braced registry form, 38 characters and a terminator, so 64 is ample.
    StringFromGUID2 (driverClass, wide, 64);
    char narrow[64];
    WideCharToMultiByte (CP_ACP, 0, wide, -1, narrow, sizeof (narrow), nullptr, nullptr);
    return narrow;
}

bool setValue (HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    // Opens the key if it exists and otherwise creates it along with missing parents, so
    // registering twice overwrites the values.
    if (RegCreateKeyExA (root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    // A null name sets the key's default value. The size includes the terminator, which REG_SZ
    // data is meant to carry.
    const bool ok = RegSetValueExA (k, name, 0, REG_SZ, (const BYTE*) value.c_str(), (DWORD) value.size() + 1) == ERROR_SUCCESS;
    RegCloseKey (k);
    return ok;
}
} // namespace

extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    // DllRegisterServer needs this handle to find the DLL's own path; a null handle would yield
    // the path of the process's executable.
    if (reason == DLL_PROCESS_ATTACH)
        module = instance;
    return TRUE;
}

STDAPI DllGetClassObject (REFCLSID clsid, REFIID iid, LPVOID* object)
{
    if (clsid != driverClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface (iid, object);
}

STDAPI DllCanUnloadNow()
{
    return objectCount == 0 && lockCount == 0 && threadCount == 0 ? S_OK : S_FALSE;
}

// The key hosts enumerate (HKLM\SOFTWARE\ASIO\<name>) and the class they create.
STDAPI DllRegisterServer()
{
    char path[MAX_PATH];
    if (GetModuleFileNameA (module, path, MAX_PATH) == 0)
        return SELFREG_E_CLASS;
    const auto clsid = classString();
    const auto classKey = "CLSID\\" + clsid;
    // The chain stops at the first failed write, for instance without the rights for
    // HKEY_LOCAL_MACHINE, and what was already written stays.
    const bool ok = setValue (HKEY_CLASSES_ROOT, classKey, nullptr, driverName)
                    && setValue (HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", nullptr, path)
                    && setValue (HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel", "Apartment")
                    && setValue (HKEY_LOCAL_MACHINE, std::string ("SOFTWARE\\ASIO\\") + driverName, "CLSID", clsid)
                    && setValue (HKEY_LOCAL_MACHINE, std::string ("SOFTWARE\\ASIO\\") + driverName, "Description", driverName);
    return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer()
{
    // Deletes each key with its subkeys. The results are ignored, so unregistering a driver that
    // was never registered succeeds too.
    RegDeleteTreeA (HKEY_LOCAL_MACHINE, (std::string ("SOFTWARE\\ASIO\\") + driverName).c_str());
    RegDeleteTreeA (HKEY_CLASSES_ROOT, ("CLSID\\" + classString()).c_str());
    return S_OK;
}
