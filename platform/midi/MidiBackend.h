#pragma once

#include "platform/midi/MidiInput.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where MIDI input comes from: the system's sequencer (RtMidi over ALSA) by default, or a
// backend a test installs.
class MidiBackend {
public:
    // Events one port may hold between polls; more than RtMidi's default of 100, because a
    // fast fader sweep easily sends that many within one frame.
    static constexpr unsigned kQueueLimit = 4096;

    virtual ~MidiBackend() = default;
    // The names of the input ports, by index. False when there is no MIDI system to ask
    // (no sequencer device, as on build machines); names is then empty.
    virtual bool listInputPorts(std::vector<std::string>& names) = 0;
    // After listInputPorts gave false: why, in the system's words ("the ALSA sequencer does not
    // open: No such file or directory"); empty when it does not say.
    virtual std::string unavailableReason() const { return std::string(); }
    // Opens input port index; null when that fails.
    virtual std::unique_ptr<MidiInput> openInputPort(unsigned index) = 0;

    // The backend in use. setCurrent(null) restores the system one; returns the previous
    // installed backend (null for the system one). The caller keeps ownership.
    static MidiBackend& current();
    static MidiBackend* setCurrent(MidiBackend* backend);
};

} // namespace platform
