/*
 * Tests the MIDI backend layer: an in-memory backend whose named ports are listed, opened and fed
 * events, swapping the process-wide current backend, and the system backend with or without a
 * sequencer device. Events sent to an opened memory port are read back in send order until read
 * returns false.
 */
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/midi/RtMidiBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

TEST(PlatformMidiTest, MemoryPortsDeliverEverythingInOrder)
{
    MemoryMidiBackend backend;
    backend.addPort("14:0 Keys");
    const unsigned faders = backend.addPort("20:0 Faders");
    std::vector<std::string> names;
    ASSERT_TRUE(backend.listInputPorts(names));
    EXPECT_EQ(names, (std::vector<std::string>{"14:0 Keys", "20:0 Faders"}));

    std::unique_ptr<MidiInput> input = backend.openInputPort(faders);
    ASSERT_TRUE(input);
    EXPECT_EQ(backend.openCount(faders), 1u);
    // Only two ports exist, so index 2 is out of range and opening returns null.
    EXPECT_FALSE(backend.openInputPort(2));

    // Far more than the 100 events RtMidi queues by default.
    for (int i = 0; i < 300; ++i)
        backend.send(faders, {0xB0, 7, std::uint8_t(i % 128)});
    MidiEvent event;
    int count = 0;
    while (input->read(event)) {
        ASSERT_EQ(event.bytes.size(), 3u);
        // The value byte cycles through 0..127, so the 300th event (count 299) carries 299 % 128 =
        // 43.
        EXPECT_EQ(event.bytes[2], count % 128);
        ++count;
    }
    EXPECT_EQ(count, 300);
    // The limit must exceed the 300 sent, or the count above could pass only because events were
    // dropped.
    EXPECT_GT(MidiBackend::kQueueLimit, 300u);

    backend.setAvailable(false);
    EXPECT_FALSE(backend.listInputPorts(names));
    EXPECT_TRUE(names.empty());
}

TEST(PlatformMidiTest, InstalledBackendReplacesTheSystemOne)
{
    MemoryMidiBackend backend;
    MidiBackend* previous = MidiBackend::setCurrent(&backend);
    EXPECT_EQ(&MidiBackend::current(), &backend);
    // Restoring the previous backend keeps later tests off the memory one.
    MidiBackend::setCurrent(previous);
    EXPECT_NE(&MidiBackend::current(), &backend);
}

TEST(PlatformMidiTest, SystemBackendWithoutSequencerFailsQuietly)
{
    RtMidiBackend backend;
    std::vector<std::string> names{"stale"};
    const bool listed = backend.listInputPorts(names);
    // Without the sequencer device, listing fails and must also clear the stale name.
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_FALSE(listed);
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(backend.openInputPort(0));
    } else {
        // With a sequencer, opening a port past the list fails without throwing.
        EXPECT_TRUE(listed);
        // names.size() is one past the last valid index.
        EXPECT_FALSE(backend.openInputPort(static_cast<unsigned>(names.size())));
    }
}
