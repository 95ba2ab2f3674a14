// The plug-in's exported lv2_descriptor: the framework's own (built as juce_lv2_descriptor), with
// a state restore that checks the host's state string first. The framework hands that string
// straight to MemoryBlock::fromBase64Encoding, which sizes the block by the count in front of
// the '.': "-1." throws std::bad_alloc through the host's restore call and aborts the host.
#include <StateBlock.h>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/atom/atom.h>

#include <cstring>
#include <map>
#include <mutex>

#if defined(__GNUC__) && ! defined(_WIN32)
 #define BRONTAL_HIDDEN __attribute__ ((visibility ("hidden")))
#else
 #define BRONTAL_HIDDEN
#endif

// Hidden here makes it hidden in the module: the linker keeps the strictest visibility seen.
extern "C" BRONTAL_HIDDEN const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
// The framework's keys (juce_LV2_Client.cpp joins the plug-in's URI and the name with ':').
const char* const programKey = JucePlugin_LV2URI ":Program";
const char* const stateKey = JucePlugin_LV2URI ":StateString";

struct Keys
{
    LV2_URID program, state, atomInt, atomString;
};

// URIDs belong to the host's map, so they are kept per instance. Instantiate, cleanup and
// restore are all non-real-time calls, so a lock is fine.
std::mutex keysLock;
std::map<LV2_Handle, Keys> keysByInstance;

const LV2_Descriptor* framework()
{
    static const LV2_Descriptor* const descriptor = juce_lv2_descriptor (0);
    return descriptor;
}

const LV2_State_Interface* frameworkState()
{
    static const auto* const state = framework() != nullptr && framework()->extension_data != nullptr
        ? static_cast<const LV2_State_Interface*> (framework()->extension_data (LV2_STATE__interface))
        : nullptr;
    return state;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*f)->data);

    // The framework refuses a host without a map itself.
    const auto handle = framework()->instantiate (descriptor, sampleRate, bundlePath, features);
    if (handle == nullptr || map == nullptr)
        return handle;

    const Keys keys { map->map (map->handle, programKey), map->map (map->handle, stateKey),
                      map->map (map->handle, LV2_ATOM__Int), map->map (map->handle, LV2_ATOM__String) };
    std::lock_guard<std::mutex> lock (keysLock);
    keysByInstance[handle] = keys;
    return handle;
}

void cleanup (LV2_Handle instance)
{
    {
        std::lock_guard<std::mutex> lock (keysLock);
        keysByInstance.erase (instance);
    }
    framework()->cleanup (instance);
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          uint32_t flags, const LV2_Feature* const* features)
{
    Keys keys;
    {
        std::lock_guard<std::mutex> lock (keysLock);
        const auto it = keysByInstance.find (instance);
        if (it == keysByInstance.end())
            return LV2_STATE_ERR_UNKNOWN;
        keys = it->second;
    }

    // Mirrors the framework's order: a program number wins and the string is not read at all.
    size_t size = 0;
    uint32_t type = 0, valueFlags = 0;
    const void* program = retrieve (handle, keys.program, &size, &type, &valueFlags);
    const bool isProgram = program != nullptr && type == keys.atomInt && size == sizeof (int32_t);

    if (! isProgram)
    {
        const void* text = retrieve (handle, keys.state, &size, &type, &valueFlags);
        // A missing or non-string value the framework turns down itself, without decoding.
        if (text != nullptr && type == keys.atomString
            && ! StateBlock::fromBase64 (static_cast<const char*> (text), size))
            return LV2_STATE_ERR_UNKNOWN;
    }

    return frameworkState()->restore (instance, retrieve, handle, flags, features);
}

const void* extensionData (const char* uri)
{
    if (uri != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        if (frameworkState() == nullptr)
            return nullptr;
        static const LV2_State_Interface guarded { frameworkState()->save, restore };
        return &guarded;
    }
    return framework()->extension_data (uri);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || framework() == nullptr)
        return juce_lv2_descriptor (index);

    static const LV2_Descriptor guarded = []
    {
        auto d = *framework();
        d.instantiate = instantiate;
        d.cleanup = cleanup;
        d.extension_data = extensionData;
        return d;
    }();
    return &guarded;
}
