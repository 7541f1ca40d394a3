#pragma once

#include "core/Array.h"
#include "core/Object.h"

#include <cstdint>

// One raw MIDI event as read from an input port: its bytes (an owned copy) and where it
// came from. The time stamp and channel group are kept for completeness; nothing reads them.
class MidiMessage : public Object {
public:
    MidiMessage() = default;
    MidiMessage(std::int64_t referenceTime, int channelGroup, const unsigned char* bytes, int length);

    int getLength() const { return length; }
    // Byte i of the event, or -1 past its end: a truncated event reads nothing outside itself.
    int getByte(int i) const;

    std::int64_t referenceTime = 0;
    int channelGroup = 0;
    int length = 0;
    Array<unsigned char> data;
};
