#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// One raw MIDI event as the input delivers it.
struct MidiEvent {
    // Seconds since the previous event of the same port (0 for the first).
    double deltaSeconds = 0.0;
    std::vector<std::uint8_t> bytes;
};

// An opened MIDI input port. Events queue up between polls; read() takes the oldest.
class MidiInput {
public:
    virtual ~MidiInput() = default;
    // False when nothing is pending.
    virtual bool read(MidiEvent& event) = 0;
};

} // namespace platform
