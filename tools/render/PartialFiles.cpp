#include "PartialFiles.h"

#include "RenderOptions.h"

#if ! JUCE_WINDOWS
 #include <atomic>
 #include <csignal>
 #include <cstring>
 #include <unistd.h>
#endif

namespace PartialFiles
{
#if ! JUCE_WINDOWS
namespace
{
// Everything the handler touches is fixed in size and lock-free: it may interrupt a thread
// anywhere, even inside malloc.
enum SlotState : int { freeSlot, filling, live, takenByHandler };

struct Slot
{
    std::atomic<int> state { freeSlot };
    char path[4096]; // PATH_MAX: no longer name can be created
};

static_assert (std::atomic<int>::is_always_lock_free);

// One partial file per render at a time, and never more renders than this.
Slot slots[maxRenderJobs];
std::atomic<bool> handling { false };

extern "C" void removeAndDie (int signalNumber)
{
    // A second signal on another thread leaves the cleaning to the first.
    if (handling.exchange (true))
        return;

    // Taking every slot stops the renders from freeing or reusing one under us.
    for (auto& s : slots)
        if (s.state.exchange (takenByHandler) == live)
            ::unlink (s.path);

    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset (&byDefault.sa_mask);
    ::sigaction (signalNumber, &byDefault, nullptr);
    ::raise (signalNumber); // delivered once this returns: the exit status names the signal
}
} // namespace

void removeOnInterruption()
{
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset (&action.sa_mask);
    sigaddset (&action.sa_mask, SIGINT);
    sigaddset (&action.sa_mask, SIGTERM);

    for (const int signalNumber : { SIGINT, SIGTERM })
    {
        struct sigaction previous {};
        if (::sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue; // started in the background by a shell, or under nohup
        ::sigaction (signalNumber, &action, nullptr);
    }
}

Live::Live (const juce::File& file)
{
    const auto name = file.getFullPathName();
    const auto* path = name.toRawUTF8();
    const auto length = std::strlen (path);
    if (length >= sizeof (Slot::path))
        return; // cannot be created either

    for (int i = 0; i < maxRenderJobs; ++i)
    {
        int expected = freeSlot;
        if (! slots[i].state.compare_exchange_strong (expected, filling))
            continue;

        std::memcpy (slots[i].path, path, length + 1);
        expected = filling;
        if (slots[i].state.compare_exchange_strong (expected, live))
            slot = i; // otherwise a signal took it and the process is ending
        return;
    }
}

Live::~Live()
{
    if (slot < 0)
        return;
    int expected = live;
    slots[slot].state.compare_exchange_strong (expected, freeSlot);
}

#else

void removeOnInterruption() {}
Live::Live (const juce::File&) { juce::ignoreUnused (slot); }
Live::~Live() {}

#endif
} // namespace PartialFiles
