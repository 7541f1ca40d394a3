/*
 * current returns the installed backend if there is one. Otherwise it returns a system backend
 * built on first use.
 */
#include "platform/midi/MidiBackend.h"

#include "platform/midi/RtMidiBackend.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<MidiBackend*> installed{nullptr};
} // namespace

MidiBackend& MidiBackend::current()
{
    if (MidiBackend* backend = installed.load())
        return *backend;
    // Built only the first time no backend is installed, then kept.
    static RtMidiBackend system;
    return system;
}

MidiBackend* MidiBackend::setCurrent(MidiBackend* backend)
{
    return installed.exchange(backend);
}

} // namespace platform
