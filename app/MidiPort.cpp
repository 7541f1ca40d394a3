/*
 * Turns MIDI input into one port's fader values, note slots and current note. A live port drains
 * its device through read into a batch, and update applies each message, recording controller and
 * note events into the owner's DemoFile stamped with the demo clock when asked. The replay port
 * has no device. Its update runs replay instead, which applies the DemoFile's messages timed
 * between the last applied time and the current demo clock. The DemoFile's replayIndex and
 * lastAppliedTime carry that progress from one poll to the next.
 */
#include "app/MidiPort.h"

#include "app/DemoClock.h"
#include "app/DemoFile.h"
#include "app/Midi.h"

#include <cmath>

MidiPort::MidiPort(Midi* owner, int index, std::unique_ptr<platform::MidiInput> input)
    : owner(owner), index(index), input(std::move(input))
{
}

MidiPort::~MidiPort() = default;

float MidiPort::getFader(int i) const
{
    return i >= 0 && i < kFaderCount ? faders[i].value : 0.0f;
}

int MidiPort::getNoteState(int i) const
{
    return i >= 0 && i < kNoteSlotCount ? notes[i] : -1;
}

void MidiPort::setFader(int i, float value)
{
    if (i >= 0 && i < kFaderCount)
        faders[i].value = value;
}

// Any key becomes the current note, but only keys 48..72 have a slot; key 60, for example, sets
// slot 12 to the velocity.
void MidiPort::noteOn(int key, int velocity)
{
    currentNote = key;
    if (key >= kFirstSlotKey && key <= kLastSlotKey)
        notes[key - kFirstSlotKey] = velocity;
}

// The current note clears only when the released key is the current one; releasing an older held
// key leaves it set.
void MidiPort::noteOff(int key)
{
    if (currentNote == key)
        currentNote = 0;
    if (key >= kFirstSlotKey && key <= kLastSlotKey)
        notes[key - kFirstSlotKey] = 0;
}

SmartPtr<MidiData> MidiPort::read()
{
    if (!input)
        return SmartPtr<MidiData>();
    SmartPtr<MidiData> data = new MidiData;
    platform::MidiEvent event;
    while (input->read(event)) {
        // Reference time in 100 ns units, accumulated from the deltas between events.
        referenceTime += static_cast<std::int64_t>(std::llround(event.deltaSeconds * 1e7));
        data->messages.add(MidiMessage(referenceTime, 1, event.bytes.data(), static_cast<int>(event.bytes.size())));
    }
    return data;
}

void MidiPort::update(bool record, bool readNew)
{
    if (!input) {
        replay();
        return;
    }
    // With readNew false the previous batch is applied again and the device is not read.
    if (readNew)
        lastBatch = read();
    if (!lastBatch)
        return;
    for (const MidiMessage& message : lastBatch->messages)
        applyMessage(message, record);
}

void MidiPort::applyMessage(const MidiMessage& message, bool record)
{
    if (message.getLength() < 1)
        return;
    // The whole status byte is compared, so only channel-1 messages match; 0xB1 (channel 2) falls
    // to default.
    const int status = message.getByte(0);
    // Events missing the data bytes their status needs are dropped whole.
    switch (status) {
    case 0xB0: {
        const int controller = message.getByte(1);
        const int value = message.getByte(2);
        if (controller < 0 || value < 0)
            return;
        // Values 0..127 map to 0..1, so 64 gives about 0.504; setFader ignores controller numbers
        // past 254.
        setFader(controller, value / 127.0f);
        if (record && owner)
            owner->getDemoFile().addMessage(DemoFileMessage(DemoFileMessage::Controller, controller, float(value), float(peekTime())));
        return;
    }
    case 0x90: {
        const int key = message.getByte(1);
        const int velocity = message.getByte(2);
        if (key < 0 || velocity < 0)
            return;
        if (record && owner)
            owner->getDemoFile().addMessage(DemoFileMessage(DemoFileMessage::Note, key, float(velocity), float(peekTime())));
        // A note-on with velocity 0 counts as a note-off. It is recorded with value 0, which
        // replay also treats as off.
        if (velocity == 0)
            noteOff(key);
        else
            noteOn(key, velocity);
        return;
    }
    case 0x80: {
        const int key = message.getByte(1);
        if (key < 0)
            return;
        if (record && owner)
            owner->getDemoFile().addMessage(DemoFileMessage(DemoFileMessage::Note, key, 0.0f, float(peekTime())));
        noteOff(key);
        return;
    }
    default:
        return;
    }
}

void MidiPort::replay()
{
    if (!owner)
        return;
    DemoFile& demo = owner->getDemoFile();
    const float now = static_cast<float>(peekTime());
    float last = demo.lastAppliedTime;
    const int count = demo.getMessageCount();
    // Resumes at the last message applied; later messages are skipped, not stopped at, so the rest
    // of the file is scanned on each poll.
    for (int i = demo.replayIndex; i < count; ++i) {
        const DemoFileMessage& message = demo.getMessage(i);
        // Written so that a damaged time (NaN) lies outside every window.
        if (!(message.time >= last && message.time <= now))
            continue;
        // A value no integer holds (NaN, huge) is damage, not a state.
        if (!(message.value > -2147483648.0f && message.value < 2147483648.0f))
            continue;
        const int value = static_cast<int>(message.value);
        if (message.type == DemoFileMessage::Note) {
            if (value > 0)
                noteOn(message.index, value);
            else
                noteOff(message.index);
        } else if (message.type == DemoFileMessage::Controller) {
            setFader(message.index, value / 127.0f);
        }
        // The window's start moves to each applied message's time.
        last = message.time;
        demo.replayIndex = i;
    }
    demo.lastAppliedTime = last;
}
