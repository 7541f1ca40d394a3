/*
 * Builds owned copies of raw MIDI events and reads their bytes back with bounds checks.
 */
#include "app/MidiMessage.h"

// A negative count becomes length 0, so nothing is copied.
MidiMessage::MidiMessage(std::int64_t time, int group, const unsigned char* bytes, int count)
    : referenceTime(time), channelGroup(group), length(count > 0 ? count : 0)
{
    data.setSize(length);
    for (int i = 0; i < length; ++i)
        data[i] = bytes[i];
}

int MidiMessage::getByte(int i) const
{
    if (i < 0 || i >= length || i >= data.getSize())
        return -1;
    return data[i];
}
