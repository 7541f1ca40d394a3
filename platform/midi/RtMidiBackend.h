#pragma once

#include "platform/midi/MidiBackend.h"

#include <string>

namespace platform {

// MIDI input through RtMidi on the ALSA sequencer. Port names are RtMidi's
// ("client:port nn:mm" style), so a configured port name must use them.
// The libraries' own complaints (ALSA's "ALSA lib ..." lines, RtMidi's messages) go to the
// debug output, not to stderr.
class RtMidiBackend : public MidiBackend {
public:
    bool listInputPorts(std::vector<std::string>& names) override;
    std::unique_ptr<MidiInput> openInputPort(unsigned index) override;
    std::string unavailableReason() const override { return m_unavailable; }

private:
    std::string m_unavailable;
};

} // namespace platform
