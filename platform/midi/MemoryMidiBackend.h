#pragma once

#include "platform/midi/MidiBackend.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// MIDI input held in memory: named ports whose events a test sends. Install it with
// MidiBackend::setCurrent. A port opened twice shares one queue (as one device would feed
// both), so each event goes to the first reader only.
class MemoryMidiBackend : public MidiBackend {
public:
    MemoryMidiBackend();
    ~MemoryMidiBackend() override;

    // Returns the new port's index.
    unsigned addPort(const std::string& name);
    // Queues one event on a port (dropped, like a full device queue, past queueLimit).
    void send(unsigned port, std::vector<std::uint8_t> bytes, double deltaSeconds = 0.0);
    // Makes listInputPorts fail as when no sequencer exists.
    void setAvailable(bool available);
    // How many times each port was opened.
    unsigned openCount(unsigned port) const;

    bool listInputPorts(std::vector<std::string>& names) override;
    std::unique_ptr<MidiInput> openInputPort(unsigned index) override;

private:
    struct Port;
    class Input;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Port>> m_ports;
    bool m_available = true;
};

} // namespace platform
