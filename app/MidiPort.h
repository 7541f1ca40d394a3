#pragma once

#include "app/MidiData.h"
#include "app/MidiFader.h"
#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "platform/midi/MidiInput.h"

#include <memory>

class Midi;

// One MIDI input: a live port reading a device, or (without a device) the replay port that
// plays the owner's recorded performance back by the demo clock. Keeps 255 controller
// values (0..1), 50 note slots (keys 48 to 72 use slots 0 to 24) and the current note.
class MidiPort : public Object {
public:
    static constexpr int kFaderCount = 255;
    static constexpr int kNoteSlotCount = 50;
    static constexpr int kFirstSlotKey = 48;
    static constexpr int kLastSlotKey = 72;
    static constexpr int kNoNote = -100;

    // A null input makes the replay port.
    MidiPort(Midi* owner, int index, std::unique_ptr<platform::MidiInput> input);
    ~MidiPort() override;

    // One poll. Live: take new events (or the last batch again) and apply them, recording
    // them into the owner's performance when record is set. Replay: apply the recorded
    // events up to the demo clock, whatever the arguments.
    void update(bool record, bool readNew);
    // Every pending event; empty for the replay port.
    SmartPtr<MidiData> read();

    bool isReplayPort() const { return !input; }
    int getIndex() const { return index; }
    float getFader(int i) const;
    int getNoteState(int i) const;
    int getCurrentNote() const { return currentNote; }

private:
    void applyMessage(const MidiMessage& message, bool record);
    void noteOn(int key, int velocity);
    void noteOff(int key);
    void setFader(int i, float value);
    void replay();

    Midi* owner;
    int index;
    std::unique_ptr<platform::MidiInput> input;
    Array<MidiFader, kFaderCount> faders;
    Array<int, kNoteSlotCount> notes;
    int currentNote = kNoNote;
    SmartPtr<MidiData> lastBatch;
    std::int64_t referenceTime = 0;
};
