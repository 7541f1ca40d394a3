#pragma once

#include "app/MidiMessage.h"
#include "core/Array.h"
#include "core/Object.h"

// The events of one read of an input port, oldest first.
class MidiData : public Object {
public:
    Array<MidiMessage> messages;
};
