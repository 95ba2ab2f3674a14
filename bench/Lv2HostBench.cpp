// A minimal offline LV2 host: runs one or more plug-ins on the same stereo recording at the same
// block size and prints each one's real-time factor (audio seconds per CPU second of this thread).
//
//   brontal-lv2-bench --input take.f32 [--rate 48000] [--block 128] [--seconds 30] [--repeat 3] URI [URI...]
//
// The input is raw 32-bit float, interleaved stereo, at --rate (sox ... -t raw -e floating-point
// -b 32 -c 2). Control inputs stay at their defaults; atom inputs get empty sequences. The
// first URI is the one compared with the others. The plug-ins take turns, --repeat times each,
// and the fastest run of each counts: a shared machine only ever adds time.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One table for the whole run, shared by all plug-in instances. Entries are never removed, so an
// ID keeps its meaning from one measurement to the next.
std::map<std::string, LV2_URID> uridsByUri;
// LV2 reserves ID 0 as "no URID", so the empty string occupies that index and the first mapped URI
// gets 1.
std::vector<std::string> urisById { "" };

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    auto it = uridsByUri.find (uri);
    if (it != uridsByUri.end())
        return it->second;
    // The ID is the index of the new entry, which is what lets unmapUri look it up directly.
    urisById.push_back (uri);
    return uridsByUri[uri] = (LV2_URID) (urisById.size() - 1);
}

const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID urid)
{
    // An ID that was never handed out gives null.
    return urid < urisById.size() ? urisById[urid].c_str() : nullptr;
}

double threadCpuSeconds()
{
    // Counts only what this thread spends. Time it waits doesn't count, and neither does work a
    // plug-in does on threads of its own.
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

// The worker runs its jobs at once, on the calling thread; they only happen while a plug-in
// sets itself up, before the timed part.
struct Worker
{
    const LV2_Worker_Interface* iface = nullptr;
    LV2_Handle handle = nullptr;
    // Copies of the answers, queued until deliver hands them over: the plug-in's data is only
    // promised for the length of the respond call.
    std::vector<std::vector<char>> responses;
    long jobs = 0;

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Worker*> (h);
        self->responses.emplace_back ((const char*) data, (const char*) data + size);
        return LV2_WORKER_SUCCESS;
    }

    static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Worker*> (h);
        // Counted before the check below, so refused jobs show in the figures too.
        ++self->jobs;
        // Also the answer to a plug-in that schedules while it is being instantiated, as the
        // interface is only known afterwards.
        if (self->iface == nullptr || self->iface->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        // The job runs inside the plug-in's own run call, so its CPU time lands in the measurement
        // if it comes during the timed part.
        return self->iface->work (self->handle, &Worker::respond, self, size, data);
    }

    // Called after each run, since LV2 wants the responses in the audio context once run has
    // returned. end_run follows even when there were none.
    void deliver()
    {
        if (iface == nullptr)
            return;
        for (auto& r : responses)
            if (iface->work_response != nullptr)
                iface->work_response (handle, (uint32_t) r.size(), r.data());
        responses.clear();
        if (iface->end_run != nullptr)
            iface->end_run (handle);
    }
};

struct AtomBuffer
{
    // Whole 64-bit words give the 8-byte alignment atoms need. The size is rounded up with 8 words
    // to spare: 65536 bytes become 8192 + 8 = 8200 words, or 65600 bytes.
    explicit AtomBuffer (size_t bytes) : storage ((bytes + 7) / 8 + 8) {}
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    // An atom's size field doesn't count its own 8-byte header, so 65600 bytes of storage leave
    // 65592.
    size_t capacity() const { return storage.size() * 8 - sizeof (LV2_Atom); }
    std::vector<uint64_t> storage;
};

struct Measurement
{
    // Stays false on every early return, which is how main learns of a failure.
    bool ok = false;
    double realTimeFactor = 0.0;
    // -1 stands for a plug-in that has no latency port.
    float latency = -1.0f;
    double outputRms = 0.0;
    long workerJobs = 0, workerJobsTimed = 0;
};

// Measures one plug-in once, on a fresh instance: find it, instantiate, connect each port,
// activate, run a second of warm-up, then time the blocks. Nothing is kept between calls but the
// URI table.
Measurement measure (LilvWorld* world, const char* uri, const std::vector<float>& input, double rate, int block,
                     double seconds)
{
    Measurement m;

    LilvNode* uriNode = lilv_new_uri (world, uri);
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (plugins, uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "plug-in not found: %s (is LV2_PATH set?)\n", uri);
        return m;
    }

    // The feature structures and what they point to are locals of this function. The plug-in may
    // keep the pointers, so they have to live until the instance is freed.
    LV2_URID_Map map { nullptr, &mapUri };
    LV2_URID_Unmap unmap { nullptr, &unmapUri };
    Worker worker;
    LV2_Worker_Schedule schedule { &worker, &Worker::schedule };

    // Minimum, maximum and nominal length are all the same, which tells the plug-in that each run
    // has exactly this many frames.
    int32_t maxBlock = block, minBlock = block, nominalBlock = block, sequenceSize = 1 << 16;
    float sampleRateOption = (float) rate;
    const LV2_URID atomInt = mapUri (nullptr, LV2_ATOM__Int), atomFloat = mapUri (nullptr, LV2_ATOM__Float);
    // Each entry points at a local above rather than holding the value, and the entry of zeros
    // ends the list.
    LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), atomInt, &nominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature scheduleFeature { LV2_WORKER__schedule, &schedule };
    // The null pointer ends the list; LV2 features carry no count.
    const LV2_Feature* features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, &scheduleFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rate, features);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "cannot instantiate %s\n", uri);
        return m;
    }

    // Both exist only once the instance does, and must be set before the first run, when schedule
    // and deliver begin to use them. The interface is null for a plug-in without a worker.
    worker.handle = lilv_instance_get_handle (instance);
    worker.iface = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));

    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* latencyDesignation = lilv_new_uri (world, LV2_CORE__reportsLatency);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized for all ports at once because the plug-in keeps a pointer to each value; growing the
    // vector later would leave those pointers dangling.
    std::vector<float> controls (numPorts, 0.0f);
    // These lists may grow while ports are being connected: the outer vector moves its elements,
    // but each buffer's own memory stays where it is.
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::unique_ptr<AtomBuffer>> atomIn, atomOut;
    int latencyPort = -1;

    const LV2_URID sequenceType = mapUri (nullptr, LV2_ATOM__Sequence);
    const LV2_URID chunkType = mapUri (nullptr, LV2_ATOM__Chunk);

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& list = isInput ? audioIn : audioOut;
            list.emplace_back ((size_t) block, 0.0f);
            lilv_instance_connect_port (instance, i, list.back().data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            LilvNode* def = nullptr;
            lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
            // A port that states no default leaves the node null and starts at 0.
            controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
            // Only an output can report latency. The plug-in writes the value while it runs, so it
            // is read after the timed part.
            if (! isInput && lilv_port_has_property (plugin, port, latencyDesignation))
                latencyPort = (int) i;
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            auto& list = isInput ? atomIn : atomOut;
            list.push_back (std::make_unique<AtomBuffer> ((size_t) sequenceSize));
            lilv_instance_connect_port (instance, i, list.back()->sequence());
        }
        else
        {
            lilv_instance_connect_port (instance, i, nullptr);
        }
    }

    // Freed before the stereo check, so its early return has only the instance left to release.
    for (auto* n : { audioClass, controlClass, atomClass, inputClass, latencyDesignation })
        lilv_node_free (n);

    // Only the first two inputs and outputs are used. Further audio inputs keep the zeros they
    // were created with, and further outputs are ignored.
    if (audioIn.size() < 2 || audioOut.size() < 2)
    {
        std::fprintf (stderr, "%s is not a stereo plug-in\n", uri);
        lilv_instance_free (instance);
        return m;
    }

    // Needed before every run, not just once: the plug-in overwrites the header of an output
    // sequence, and with it the capacity it has to be told again.
    auto resetAtoms = [&]
    {
        for (auto& a : atomIn)
        {
            auto* seq = a->sequence();
            // A size of just the body means a sequence without events.
            seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType;
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        for (auto& a : atomOut)
        {
            auto* seq = a->sequence();
            // By LV2's convention an output port comes in as a chunk whose size is the room
            // available.
            seq->atom.size = (uint32_t) a->capacity();
            seq->atom.type = chunkType;
        }
    };

    // After the ports are connected and before the first run, the order LV2 prescribes.
    lilv_instance_activate (instance);

    // Two floats per frame. main has made sure there is at least one block, so this isn't zero.
    const size_t frames = input.size() / 2;
    size_t position = 0;
    double sumSquares = 0.0;
    // One host cycle: fill the inputs, reset the atoms, run, deliver the worker's answers. The
    // position carries on between calls, so the timed part continues where the warm-up stopped.
    auto runBlock = [&] (bool accumulate)
    {
        for (int i = 0; i < block; ++i)
        {
            audioIn[0][(size_t) i] = input[2 * position];
            audioIn[1][(size_t) i] = input[2 * position + 1];
            // Wraps at the last frame, so a short recording loops without a gap.
            position = position + 1 == frames ? 0 : position + 1;
        }
        resetAtoms();
        lilv_instance_run (instance, (uint32_t) block);
        worker.deliver();
        // Adding up the output, like copying the input, happens inside the timed stretch, so each
        // plug-in's CPU time includes it.
        if (accumulate)
            for (int ch = 0; ch < 2; ++ch)
                for (float v : audioOut[(size_t) ch])
                    sumSquares += (double) v * v;
    };

    // Warm-up: worker jobs, convolver set-up, cold caches.
    for (int done = 0; done < (int) rate; done += block)
        runBlock (false);

    // Jobs so far belong to set-up and warm-up; the difference taken later shows whether any ran
    // while the clock did.
    const long jobsBefore = worker.jobs;
    // With the defaults, 30 * 48000 / 128 = 11250 blocks; a remainder shorter than a block is
    // dropped.
    const long numBlocks = (long) (seconds * rate / block);
    const double start = threadCpuSeconds();
    for (long b = 0; b < numBlocks; ++b)
        runBlock (true);
    const double cpu = threadCpuSeconds() - start;

    m.ok = true;
    // Uses the audio actually processed: 11250 blocks of 128 at 48000 Hz are 30 s, so 1.5 s of CPU
    // time gives 20.
    m.realTimeFactor = (double) numBlocks * block / rate / cpu;
    m.latency = latencyPort >= 0 ? controls[(size_t) latencyPort] : -1.0f;
    // The mean runs over both channels, hence twice the number of frames.
    m.outputRms = std::sqrt (sumSquares / (2.0 * (double) numBlocks * block));
    m.workerJobs = worker.jobs;
    m.workerJobsTimed = worker.jobs - jobsBefore;

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    return m;
}
} // namespace

int main (int argc, char** argv)
{
    std::string inputPath;
    double rate = 48000.0, seconds = 30.0;
    int block = 128, repeats = 3;
    std::vector<std::string> uris;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the following argument and moves the index past it. At the end of the line it
        // gives an empty string, which atof and atoi read as 0.
        auto next = [&] { return i + 1 < argc ? std::string (argv[++i]) : std::string(); };
        if (arg == "--input")        inputPath = next();
        else if (arg == "--rate")    rate = std::atof (next().c_str());
        else if (arg == "--block")   block = std::atoi (next().c_str());
        else if (arg == "--seconds") seconds = std::atof (next().c_str());
        else if (arg == "--repeat")  repeats = std::max (1, std::atoi (next().c_str()));
        else                         uris.push_back (arg);
    }

    // Also catches a rate or block size that wasn't a number, as those read as 0.
    if (inputPath.empty() || uris.empty() || block < 1 || rate <= 0.0)
    {
        std::fprintf (stderr, "usage: %s --input take.f32 [--rate 48000] [--block 128] [--seconds 30] [--repeat 3] URI [URI...]\n", argv[0]);
        return 2;
    }

    std::ifstream file (inputPath, std::ios::binary);
    std::vector<float> input;
    {
        file.seekg (0, std::ios::end);
        const auto bytes = (size_t) file.tellg();
        file.seekg (0);
        // Halving and doubling in whole numbers drops half a frame at the end: 1012 bytes are 253
        // floats, of which 252 are kept.
        input.resize (bytes / sizeof (float) / 2 * 2);
        file.read (reinterpret_cast<char*> (input.data()), (std::streamsize) (input.size() * sizeof (float)));
    }
    if (input.size() < 2 * (size_t) block)
    {
        std::fprintf (stderr, "cannot read enough audio from %s\n", inputPath.c_str());
        return 1;
    }

    // Loading reads the descriptions of all installed plug-ins, so it is done once and shared by
    // the measurements.
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);

    std::printf ("Offline LV2 host: %.0f Hz, %d-frame blocks, stereo, %.0f s of %s (looped), best of %d runs each\n",
                 rate, block, seconds, inputPath.c_str(), repeats);

    std::vector<Measurement> results (uris.size());
    // The repeats are the outer loop, so a slow spell of the machine is spread over the plug-ins
    // instead of hitting all runs of one.
    for (int run = 0; run < repeats; ++run)
        for (size_t i = 0; i < uris.size(); ++i)
        {
            const auto m = measure (world, uris[i].c_str(), input, rate, block, seconds);
            // One failure ends the whole benchmark, as the comparison below needs a figure for
            // each plug-in.
            if (! m.ok)
            {
                lilv_world_free (world);
                return 1;
            }
            // The whole measurement is replaced, so latency, level and job counts come from the
            // same run as the factor.
            if (m.realTimeFactor > results[i].realTimeFactor)
                results[i] = m;
        }

    std::printf ("%-64s %10s %8s %10s %s\n", "plug-in", "RT factor", "latency", "out RMS", "worker jobs (while timed)");
    for (size_t i = 0; i < uris.size(); ++i)
    {
        const auto& r = results[i];
        std::printf ("%-64s %9.1fx %8.0f %10.4f %6ld (%ld)\n", uris[i].c_str(), r.realTimeFactor, r.latency,
                     r.outputRms, r.workerJobs, r.workerJobsTimed);
    }

    // Starts at the second plug-in, so a single URI prints no ratio. Above 1 the first is the
    // faster: factors of 20 and 10 give 2.00.
    for (size_t i = 1; i < results.size(); ++i)
        std::printf ("ratio %s / %s: %.2f\n", uris[0].c_str(), uris[i].c_str(),
                     results[0].realTimeFactor / results[i].realTimeFactor);

    lilv_world_free (world);
    return 0;
}
