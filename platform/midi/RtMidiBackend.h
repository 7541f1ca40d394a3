#pragma once

#include "platform/midi/MidiBackend.h"

namespace platform {

// MIDI input through RtMidi on the ALSA sequencer. Port names are RtMidi's
// ("client:port nn:mm" style), so a configured port name must use them.
class RtMidiBackend : public MidiBackend {
public:
    bool listInputPorts(std::vector<std::string>& names) override;
    std::unique_ptr<MidiInput> openInputPort(unsigned index) override;
};

} // namespace platform
