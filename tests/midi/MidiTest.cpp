/*
 * Checks Midi's live input over in-memory MIDI ports, the demo file it records and saves, and the
 * replay of that file against the demo clock. The fixture makes a temporary folder with mkdtemp
 * and points demoConfig at it. It installs a MemoryMidiBackend as the current backend and pins the
 * clock; TearDown undoes each step. A live Midi comes from init(), and poll() runs update(record,
 * readNew) on port 0. Destroying a live Midi saves take.dmo, which makeReplay loads; replay polls
 * then apply the messages the clock has reached. stateOf snapshots faders, note slots and the
 * current note so a live state and a replayed one can be compared.
 */
#include "app/DemoClock.h"
#include "app/DemoFile.h"
#include "app/Midi.h"
#include "core/Compression.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

const char* const kTestPortName = "20:0 Test Faders";

// A live MIDI set-up over in-memory ports: the configuration names the port, the demo file
// goes to a fresh directory, and the demo clock is pinned so recordings have known stamps.
class MidiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so pattern becomes the folder name.
        char pattern[] = "/tmp/midi-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        configure(true);
        previousBackend = platform::MidiBackend::setCurrent(&backend);
        resetTime();
        setFixedTime(0.0);
    }
    void TearDown() override
    {
        platform::MidiBackend::setCurrent(previousBackend);
        resetTime();
        demoConfig.clear();
        // The file goes first: rmdir removes only an empty folder, so tests that add files of
        // their own remove them too.
        std::remove(demoPath().c_str());
        rmdir(directory.c_str());
    }

    void configure(bool saveDemo, const char* port = kTestPortName)
    {
        demoConfig.clear();
        // Writes saveDemo as true or false, and names the port the live run should open.
        const std::string text = std::string("demoPath \"") + directory + "/\"\nsaveDemo " + (saveDemo ? "true" : "false") +
            "\nmidiInputPort \"" + port + "\"\ndemoFileName \"take\"\n";
        demoConfig.parseText(text.c_str(), static_cast<int>(text.size()));
    }
    std::string demoPath() const { return directory + "/take.dmo"; }

    // A live Midi on port "kTestPortName" (index 1 of the backend).
    std::unique_ptr<Midi> makeLive()
    {
        auto midi = std::make_unique<Midi>();
        midi->setDemoFileName("take");
        midi->init();
        return midi;
    }
    std::unique_ptr<Midi> makeReplay()
    {
        auto midi = std::make_unique<Midi>();
        midi->setDemoFileName("take");
        midi->loadDemo();
        return midi;
    }
    void send(const Bytes& bytes) { backend.send(livePort, bytes); }
    void poll(Midi& midi, bool record = true, bool readNew = true)
    {
        ASSERT_NE(midi.getPort(0), nullptr);
        // record adds what is handled to the demo file; readNew takes new messages from the port.
        midi.getPort(0)->update(record, readNew);
    }

    DebugCapture capture;
    platform::MemoryMidiBackend backend;
    // Member initialisers run in declaration order after backend, so the keyboard is added first
    // and the test port second.
    unsigned otherPort = backend.addPort("14:0 Keyboard");
    unsigned livePort = backend.addPort(kTestPortName);
    platform::MidiBackend* previousBackend = nullptr;
    std::string directory;
};

// What the main part would be handed on one pass.
struct State {
    std::vector<float> faders;
    std::vector<int> notes;
    int currentNote;
    // Compares all three parts with exact equality, so a replay must reproduce the recorded floats
    // bit for bit.
    bool operator==(const State& o) const { return faders == o.faders && notes == o.notes && currentNote == o.currentNote; }
};
State stateOf(const Midi& midi)
{
    State s;
    // Faders 0..254 and note slots 0..49: the ranges the getters accept.
    for (int i = 0; i < 255; ++i)
        s.faders.push_back(midi.getFader(0, i));
    for (int i = 0; i < 50; ++i)
        s.notes.push_back(midi.getNoteState(i));
    s.currentNote = midi.getCurrentNote();
    return s;
}

} // namespace

TEST_F(MidiTest, OpensOnlyPortsNamedExactly)
{
    // Index 2 differs only by a trailing blank; index 3 repeats the exact name.
    backend.addPort(std::string(kTestPortName) + " ");
    backend.addPort(kTestPortName);
    auto midi = makeLive();
    EXPECT_EQ(midi->getPortCount(), 2) << "every port with the configured name is opened";
    EXPECT_EQ(backend.openCount(otherPort), 0u);
    EXPECT_EQ(backend.openCount(livePort), 1u);
    EXPECT_EQ(backend.openCount(2), 0u) << "a trailing blank is another name";
    EXPECT_EQ(backend.openCount(3), 1u);
    EXPECT_EQ(midi->getPort(0)->getIndex(), int(livePort));
    EXPECT_EQ(midi->getPort(1)->getIndex(), 3);
    EXPECT_EQ(midi->getPort(2), nullptr);
    EXPECT_TRUE(capture.contains("found port:14:0 Keyboard"));
    EXPECT_TRUE(capture.contains(std::string("using port:") + kTestPortName));
    // One "using port:" line for each opened port.
    EXPECT_EQ(capture.count(std::string("using port:") + kTestPortName), 2);
    EXPECT_EQ(midi->getCurrentNote(), MidiPort::kNoNote) << "nothing played yet";
}

// ALSA's client:port numbers change between boots: the configured name finds its device
// under other numbers when no port has the exact name.
TEST(MidiPortMatching, ExactNameFirstThenTheNameWithoutClientAndPortNumbers)
{
    struct Case {
        const char* setting;
        std::vector<std::string> ports;
        std::vector<int> opened;
        const char* report; // the line when nothing matches
    };
    // A port that is present in most cases and that no setting matches.
    const std::string through = "Midi Through:Midi Through Port-0 14:0";
    // Exact name first: the 24:0 port wins over 28:0. Without an exact match, the name minus its
    // client:port numbers must be equal, not just a prefix, so "MIDI 1" does not open "MIDI 2" or
    // "MIDI 10". An empty setting and an empty port list each open nothing and report the ports.
    const Case cases[] = {
        {"Faders:Faders MIDI 1 24:0", {through, "Faders:Faders MIDI 1 28:0", "Faders:Faders MIDI 1 24:0"}, {2}, nullptr},
        {"Faders:Faders MIDI 1 24:0", {through, "Faders:Faders MIDI 1 28:0"}, {1}, nullptr},
        {"Faders:Faders MIDI 1", {"Faders:Faders MIDI 1 20:0", through}, {0}, nullptr},
        {"Faders:Faders MIDI 1 24:0", {"Faders:Faders MIDI 2 24:0", "Faders:Faders MIDI 10 24:0"}, {}, 
         "Midi::getInPorts - no input port matches midiInputPort \"Faders:Faders MIDI 1 24:0\"; the ports are: "
         "\"Faders:Faders MIDI 2 24:0\", \"Faders:Faders MIDI 10 24:0\""},
        {"", {through}, {},
         "Midi::getInPorts - no input port matches midiInputPort \"\"; the ports are: \"Midi Through:Midi Through Port-0 14:0\""},
        {"Keys 1:0", {}, {}, "Midi::getInPorts - no input port matches midiInputPort \"Keys 1:0\"; the ports are: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        DebugCapture capture;
        platform::MemoryMidiBackend backend;
        for (const std::string& name : c.ports)
            backend.addPort(name);
        platform::MidiBackend* previous = platform::MidiBackend::setCurrent(&backend);
        demoConfig.clear();
        const std::string text = std::string("midiInputPort \"") + c.setting + "\"\n";
        demoConfig.parseText(text.c_str(), static_cast<int>(text.size()));
        {
            Midi midi;
            midi.init();
            std::vector<int> opened;
            for (int i = 0; i < midi.getPortCount(); ++i)
                opened.push_back(midi.getPort(i)->getIndex());
            EXPECT_EQ(opened, c.opened);
        }
        for (unsigned i = 0; i < c.ports.size(); ++i)
            EXPECT_EQ(backend.openCount(i), std::count(c.opened.begin(), c.opened.end(), int(i)) ? 1u : 0u) << i;
        if (c.report) {
            EXPECT_EQ(capture.count(c.report), 1);
        } else {
            // When something matched, exactly one "using port:" line names the first port opened.
            EXPECT_EQ(capture.count(std::string("using port:") + c.ports[c.opened[0]]), 1);
        }
        platform::MidiBackend::setCurrent(previous);
        demoConfig.clear();
    }
}

TEST_F(MidiTest, WithoutMidiSystemOrPortNothingOpens)
{
    // false means no MIDI system; true means a MIDI system whose ports do not include the
    // configured name.
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        capture.clear();
        backend.setAvailable(available);
        configure(true, available ? "no such port" : kTestPortName);
        auto midi = makeLive();
        // Live MIDI asked for on a machine without a MIDI system: one line the user reads.
        if (!available) {
            EXPECT_EQ(capture.userLines(),
                      std::vector<std::string>{"Midi::getInPorts - no MIDI system, no input port opened"});
        }
        EXPECT_EQ(midi->getPort(0), nullptr);
        EXPECT_EQ(midi->getFader(0, 7), 0.0f);
        // Without a port, the current note reads 0, and note slots outside 0..49 read -1.
        EXPECT_EQ(midi->getCurrentNote(), 0);
        EXPECT_EQ(midi->getNoteState(3), 0);
        EXPECT_EQ(midi->getNoteState(50), -1);
        EXPECT_EQ(midi->getNoteState(-1), -1);
    }
    EXPECT_TRUE(capture.boxes().empty()) << "no MIDI hardware is not an error";
}

TEST_F(MidiTest, ControllersBecomeFaders)
{
    auto midi = makeLive();
    struct Row {
        Bytes event;
        int fader;
        float value;
    } rows[] = {
        {{0xB0, 7, 127}, 7, 1.0f},
        {{0xB0, 7, 64}, 7, 64 / 127.0f},
        {{0xB0, 0, 1}, 0, 1 / 127.0f},
        {{0xB0, 127, 0}, 127, 0.0f},
    };
    for (const Row& row : rows) {
        send(row.event);
        poll(*midi);
        EXPECT_FLOAT_EQ(midi->getFader(0, row.fader), row.value) << "controller " << row.fader;
    }
    // Fader 7 keeps the last value sent to it, 64/127.
    EXPECT_NEAR(midi->getFader(0, 7), 0.504f, 0.001f);
    // Indices outside 0..254 read 0.
    EXPECT_EQ(midi->getFader(0, 255), 0.0f);
    EXPECT_EQ(midi->getFader(0, -1), 0.0f);
}

TEST_F(MidiTest, NotesFillSlotsAndCurrentNote)
{
    auto midi = makeLive();
    // Key 60 fills slot 60 - 48 = 12 with its velocity.
    send({0x90, 60, 100});
    poll(*midi);
    EXPECT_EQ(midi->getCurrentNote(), 60);
    EXPECT_EQ(midi->getNoteState(12), 100);
    // A note-on at velocity 0 acts as a release: the slot empties and the current note becomes 0.
    send({0x90, 60, 0});
    poll(*midi);
    EXPECT_EQ(midi->getCurrentNote(), 0);
    EXPECT_EQ(midi->getNoteState(12), 0);

    // Keys outside 48..72 set the current note and no slot.
    for (int key : {47, 73}) {
        send({0x90, std::uint8_t(key), 90});
        poll(*midi);
        EXPECT_EQ(midi->getCurrentNote(), key);
        for (int slot = 0; slot < 50; ++slot)
            ASSERT_EQ(midi->getNoteState(slot), 0) << "key " << key << " slot " << slot;
    }

    // Two keys held, the first released: the second stays current and keeps its slot.
    send({0x90, 48, 30});
    send({0x90, 72, 40});
    send({0x80, 48, 64});
    poll(*midi);
    EXPECT_EQ(midi->getCurrentNote(), 72);
    EXPECT_EQ(midi->getNoteState(0), 0);
    EXPECT_EQ(midi->getNoteState(24), 40);
    for (int slot = 25; slot < 50; ++slot)
        EXPECT_EQ(midi->getNoteState(slot), 0);
}

TEST_F(MidiTest, OtherChannelsAndTruncatedEventsChangeNothing)
{
    auto midi = makeLive();
    send({0xB0, 7, 100});
    poll(*midi);
    const State before = stateOf(*midi);
    const int recorded = midi->getDemoFile().getMessageCount();
    // Only channel-1 messages (low nibble 0) with all their bytes count. The controller with index
    // 255 is recorded but matches no fader.
    const Bytes ignored[] = {
        {0xB1, 7, 10},  // controller on channel 2
        {0x91, 60, 90}, // note on channel 2
        {0xB0},         // truncated controller events
        {0xB0, 7},
        {0x90, 60}, // truncated note on
        {0x80},     // note off without its key
        {0xB0, 255, 3}, // controller past the faders
        {0xF8},
    };
    for (const Bytes& event : ignored)
        send(event);
    poll(*midi);
    EXPECT_EQ(stateOf(*midi), before);
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), recorded + 1) << "only the out-of-range controller is recorded";
    // The one message recorded from the batch is that out-of-range controller.
    EXPECT_EQ(midi->getDemoFile().getMessage(recorded).index, 255);
}

TEST_F(MidiTest, ThreeHundredMessagesInOnePollAllArrive)
{
    auto midi = makeLive();
    // Controller c is written at i = c, 100 + c and 200 + c; the last of these carries (200 + c) %
    // 128.
    for (int i = 0; i < 300; ++i)
        send({0xB0, std::uint8_t(i % 100), std::uint8_t(i % 128)});
    poll(*midi);
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 300);
    // The last write of controller c was message 200 + c.
    for (int c = 0; c < 100; ++c)
        EXPECT_FLOAT_EQ(midi->getFader(0, c), ((200 + c) % 128) / 127.0f) << c;
}

TEST_F(MidiTest, RecordingIsStampedAndTheSyncBatchIsRecordedOnce)
{
    auto midi = makeLive();
    setFixedTime(1.25);
    send({0x90, 60, 100});
    // The sync wait reads without recording until a note arrives ...
    poll(*midi, false, true);
    EXPECT_EQ(midi->getCurrentNote(), 60);
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 0);
    // ... then handles that batch once more with recording on.
    poll(*midi, true, false);
    ASSERT_EQ(midi->getDemoFile().getMessageCount(), 1);
    const DemoFileMessage& m = midi->getDemoFile().getMessage(0);
    // Type 2 is a note; type 1, below, is a controller.
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.index, 60);
    EXPECT_EQ(m.value, 100.0f);
    EXPECT_EQ(m.time, 1.25f);

    setFixedTime(2.0);
    send({0xB0, 7, 127});
    send({0x80, 60, 0});
    poll(*midi);
    ASSERT_EQ(midi->getDemoFile().getMessageCount(), 3);
    EXPECT_EQ(midi->getDemoFile().getMessage(1).type, 1);
    EXPECT_EQ(midi->getDemoFile().getMessage(1).value, 127.0f) << "controllers are recorded unscaled";
    EXPECT_EQ(midi->getDemoFile().getMessage(2).value, 0.0f) << "a note off is velocity 0";
    EXPECT_EQ(midi->getDemoFile().getMessage(2).time, 2.0f);
}

TEST(DemoFileTest, MessagesStaySortedByTime)
{
    DemoFile demo;
    // Equal times keep their arrival order: the 0.5s are 2 then 4, and the 1.0s are 0 then 3.
    const float times[] = {1.0f, 2.0f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 5; ++i)
        demo.addMessage(DemoFileMessage(1, i, 0.0f, times[i]));
    const int expectedOrder[] = {2, 4, 0, 3, 1}; // equal times keep the order they came in
    ASSERT_EQ(demo.getMessageCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(demo.getMessage(i).index, expectedOrder[i]) << i;
}

TEST_F(MidiTest, EmptyPerformanceIsFourBytes)
{
    { auto midi = makeLive(); }
    // wFile reads the unpacked content, which is just the 32-bit message count 0.
    wFile file;
    file.open(demoPath().c_str(), false);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 4u);
    std::int32_t count = -1;
    file.read(&count, 4);
    EXPECT_EQ(count, 0);
    file.close();
    // The file on disk is packed, not the raw four bytes.
    FILE* raw = std::fopen(demoPath().c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    unsigned char header[2] = {};
    EXPECT_EQ(std::fread(header, 1, 2, raw), 2u);
    std::fclose(raw);
    // 0x78 is the usual first byte of a zlib stream.
    EXPECT_EQ(header[0], 0x78) << "a zlib stream";
}

TEST_F(MidiTest, RunsThatMustNotWriteKeepTheFile)
{
    {
        auto midi = makeLive();
        send({0xB0, 1, 99});
        poll(*midi);
    }
    // Returns -1 when the file cannot be opened.
    auto countInFile = [this] {
        wFile file;
        file.open(demoPath().c_str(), false);
        std::int32_t count = -1;
        if (file.isOpen())
            file.read(&count, 4);
        return count;
    };
    ASSERT_EQ(countInFile(), 1);

    // A live run whose port is missing has nothing to record.
    configure(true, "unplugged");
    { auto midi = makeLive(); }
    EXPECT_EQ(countInFile(), 1);
    EXPECT_TRUE(capture.contains("Midi::saveDemo - no input port was open, the demo file stays as it is"));
    // saveDemo false, and a replay run, write nothing.
    configure(false);
    {
        auto midi = makeLive();
        send({0xB0, 2, 5});
        poll(*midi);
    }
    EXPECT_EQ(countInFile(), 1);
    configure(true);
    { auto midi = makeReplay(); }
    EXPECT_EQ(countInFile(), 1);
    // No temporary file is left beside the demo file.
    EXPECT_NE(access(demoPath().c_str(), F_OK), -1);
    // The save writes no ".tmp" file that outlives it beside the demo file.
    EXPECT_EQ(access((demoPath() + ".tmp").c_str(), F_OK), -1);
}

TEST_F(MidiTest, APerformanceSavedThroughALinkKeepsTheLinkAndTheMode)
{
    // The demo file is a link into a folder of takes; the take there is read-only for others.
    const std::string takes = directory + "/takes";
    // The link is relative, so "takes/monday.dmo" resolves from the folder that holds the link.
    ASSERT_EQ(mkdir(takes.c_str(), 0700), 0);
    const std::string take = takes + "/monday.dmo";
    std::FILE* made = std::fopen(take.c_str(), "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    ASSERT_EQ(chmod(take.c_str(), 0640), 0);
    ASSERT_EQ(symlink("takes/monday.dmo", demoPath().c_str()), 0);
    {
        auto midi = makeLive();
        send({0xB0, 7, 64});
        poll(*midi);
    }
    struct stat info;
    ASSERT_EQ(lstat(demoPath().c_str(), &info), 0);
    // lstat reports the link itself: it is still a link after the save.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(take.c_str(), &info), 0);
    // The take keeps its 0640 mode.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    auto midi = makeReplay();
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 1);
    // Only the take and the link: no temporary file beside either.
    int entries = 0;
    for (const std::string& folder : {directory, takes}) {
        DIR* d = opendir(folder.c_str());
        ASSERT_NE(d, nullptr);
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.' ? 1 : 0;
        closedir(d);
    }
    EXPECT_EQ(entries, 3); // take.dmo, takes, monday.dmo
    // Removed here because TearDown removes only take.dmo and then needs the folder empty.
    std::remove(take.c_str());
    rmdir(takes.c_str());
}

TEST_F(MidiTest, MissingDemoFileReplaysNothing)
{
    auto midi = makeReplay();
    EXPECT_TRUE(midi->isReplaying());
    EXPECT_EQ(midi->getPort(0), nullptr);
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 0);
    EXPECT_TRUE(capture.boxes().empty());
    // The recording the configuration names is the user's: its absence reaches stderr.
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"Midi::loadDemo - no demo file, nothing to replay:" + demoPath()});
    // Destroying the replay Midi must not create the file.
    midi.reset();
    EXPECT_EQ(access(demoPath().c_str(), F_OK), -1) << "a replay run writes no file";

    // A file that is there but is no packed stream is another story.
    {
        std::ofstream file(demoPath());
        file << "not a performance";
    }
    capture.clear();
    auto unreadable = makeReplay();
    EXPECT_EQ(unreadable->getDemoFile().getMessageCount(), 0);
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"Midi::loadDemo - damaged demo file, nothing to replay:" + demoPath()});
    std::remove(demoPath().c_str());
}

// A recording that unpacks past what a demo file may hold is damage like any other: one
// warning, nothing replayed, and the run goes on (no fatal error).
TEST_F(MidiTest, ARecordingThatUnpacksPastTheLimitIsAWarning)
{
    // Zeros pack small: a count, then empty records a little past the limit.
    std::vector<unsigned char> content(MAX_DECOMPRESSED_FILE + std::size_t(16), 0);
    const std::int32_t count = std::int32_t((content.size() - 4) / 16);
    std::memcpy(content.data(), &count, 4);
    std::vector<unsigned char> packed(MAX_DECOMPRESSED_FILE);
    // length goes in as the buffer's capacity and comes back as the packed size written below.
    unsigned length = unsigned(packed.size());
    ASSERT_TRUE(compressMemory(content.data(), unsigned(content.size()), packed.data(), length));
    {
        std::ofstream file(demoPath(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(length));
    }
    capture.clear();
    auto midi = makeReplay();
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 0);
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"Midi::loadDemo - damaged demo file, it unpacks past the "
                                                            "20 MB a demo file may hold; nothing to replay:" +
                                                            demoPath()});
    EXPECT_TRUE(capture.boxes().empty());
    // The limit produces a warning only; no quit is requested.
    EXPECT_FALSE(platform::isQuitPending());
    std::remove(demoPath().c_str());
}

TEST_F(MidiTest, ReplayAppliesTheWindowSinceTheLastAppliedMessage)
{
    {
        auto midi = makeLive();
        struct Event {
            double time;
            Bytes bytes;
        } events[] = {{1.0, {0xB0, 3, 127}}, {2.0, {0xB0, 4, 64}}, {2.0, {0x90, 50, 70}}, {3.0, {0xB0, 3, 0}}};
        for (const Event& e : events) {
            setFixedTime(e.time);
            send(e.bytes);
            poll(*midi);
        }
    }
    auto midi = makeReplay();
    ASSERT_NE(midi->getPort(0), nullptr);
    EXPECT_TRUE(midi->getPort(0)->isReplayPort());
    DemoFile& demo = midi->getDemoFile();
    ASSERT_EQ(demo.getMessageCount(), 4);

    // At 1.5 only the message stamped 1.0 is due: fader 3 becomes 1.0, and replayIndex 0 points at
    // the last message applied.
    setFixedTime(1.5);
    poll(*midi);
    EXPECT_EQ(midi->getFader(0, 3), 1.0f) << "127 replays as 1.0";
    EXPECT_EQ(midi->getFader(0, 4), 0.0f) << "2.0 is not reached at 1.5";
    EXPECT_EQ(demo.lastAppliedTime, 1.0f);
    EXPECT_EQ(demo.replayIndex, 0);

    // The window runs from the last applied time, 1.0, up to 2.1. It applies messages 0 to 2, and
    // replayIndex 2 points at the last one. Key 50 fills slot 2 with velocity 70.
    setFixedTime(2.1);
    poll(*midi);
    // From 1.0 (applied again) to 2.1: both messages at 2.0 as well.
    EXPECT_EQ(demo.lastAppliedTime, 2.0f);
    EXPECT_EQ(demo.replayIndex, 2);
    EXPECT_FLOAT_EQ(midi->getFader(0, 4), 64 / 127.0f);
    EXPECT_EQ(midi->getNoteState(2), 70);
    EXPECT_EQ(midi->getCurrentNote(), 50);
    EXPECT_EQ(midi->getFader(0, 3), 1.0f);

    // A clock that goes back (a seek) replays nothing until it passes 2.0 again.
    setFixedTime(0.5);
    poll(*midi);
    EXPECT_EQ(demo.lastAppliedTime, 2.0f);
    // By 3.5 the 3.0 message has applied, and controller value 0 gives 0.0.
    setFixedTime(3.5);
    poll(*midi);
    EXPECT_EQ(midi->getFader(0, 3), 0.0f) << "value 0 replays as 0.0";
}

TEST_F(MidiTest, ReplayReproducesTheRecordedStates)
{
    // A little performance: fader sweeps and notes at known clock readings.
    struct Step {
        double time;
        std::vector<Bytes> events;
    };
    // Slots are key - 48: key 60 is slot 12, 64 is slot 16, 72 is slot 24, and key 47 has no slot.
    const std::vector<Step> steps = {
        {0.10, {{0xB0, 1, 10}, {0x90, 60, 100}}},
        {0.25, {{0xB0, 1, 40}, {0xB0, 2, 127}}},
        {0.40, {{0x90, 64, 80}, {0x80, 60, 0}}},
        {0.55, {{0xB0, 1, 127}, {0x90, 64, 0}, {0x90, 47, 20}}},
        {0.70, {{0xB0, 2, 0}, {0x90, 72, 1}}},
    };
    std::vector<State> recorded;
    {
        auto midi = makeLive();
        for (const Step& step : steps) {
            setFixedTime(step.time);
            for (const Bytes& e : step.events)
                send(e);
            poll(*midi);
            recorded.push_back(stateOf(*midi));
        }
    }
    // The live states themselves, worked out from the events (slot = key - 48).
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_FLOAT_EQ(recorded[1].faders[1], 40 / 127.0f);
    EXPECT_FLOAT_EQ(recorded[1].faders[2], 1.0f);
    EXPECT_EQ(recorded[1].notes[12], 100);
    EXPECT_EQ(recorded[1].currentNote, 60);
    EXPECT_EQ(recorded[2].notes[12], 0);
    EXPECT_EQ(recorded[2].notes[16], 80);
    EXPECT_EQ(recorded[2].currentNote, 64);
    EXPECT_EQ(recorded[3].notes[16], 0);
    EXPECT_EQ(recorded[3].currentNote, 47) << "a key below the slots is still the current note";
    EXPECT_FLOAT_EQ(recorded[4].faders[1], 1.0f);
    EXPECT_FLOAT_EQ(recorded[4].faders[2], 0.0f);
    EXPECT_EQ(recorded[4].notes[24], 1);
    EXPECT_EQ(recorded[4].currentNote, 72);
    // Replay polls at the same clock readings must rebuild each recorded state exactly.
    auto midi = makeReplay();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        setFixedTime(steps[i].time);
        poll(*midi);
        EXPECT_EQ(stateOf(*midi), recorded[i]) << "at " << steps[i].time;
    }
}

TEST_F(MidiTest, ReplayIgnoresIndicesOutOfRange)
{
    DemoFile source;
    // Fader indices 255 and -1 fall outside 0..254 and change nothing.
    source.addMessage(DemoFileMessage(1, 255, 127.0f, 0.1f));
    source.addMessage(DemoFileMessage(1, -1, 127.0f, 0.1f));
    // Key 200 has no slot but still becomes the current note. The velocity-0 note for key -5
    // leaves it current, since -5 is not the current note.
    source.addMessage(DemoFileMessage(2, 200, 90.0f, 0.1f)); // no slot; becomes the current note
    source.addMessage(DemoFileMessage(2, -5, 0.0f, 0.1f));
    source.addMessage(DemoFileMessage(3, 7, 127.0f, 0.1f)); // unknown type
    // The value is truncated, not rounded: 63.9 becomes 63, which replays as 63/127.
    source.addMessage(DemoFileMessage(1, 254, 63.9f, 0.1f)); // truncated to 63
    {
        wFile file;
        file.open(demoPath().c_str(), true);
        source.serialize(&file);
        file.close();
    }
    auto midi = makeReplay();
    ASSERT_EQ(midi->getDemoFile().getMessageCount(), 6);
    setFixedTime(0.2);
    poll(*midi);
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(midi->getFader(0, i), 0.0f) << i;
    EXPECT_FLOAT_EQ(midi->getFader(0, 254), 63 / 127.0f);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(midi->getNoteState(i), 0) << i;
    EXPECT_EQ(midi->getCurrentNote(), 200);
}

TEST_F(MidiTest, DamagedDemoFileKeepsWholeRecordsOnly)
{
    {
        wFile file;
        file.open(demoPath().c_str(), true);
        // Each record is four 4-byte fields: type, index, value, time. One whole record and two
        // stray bytes follow the count.
        const std::int32_t count = 1000; // far more than follow
        file.write(&count, 4);
        const std::int32_t type = 1, index = 5;
        const float value = 127.0f, time = 0.0f;
        file.write(&type, 4);
        file.write(&index, 4);
        file.write(&value, 4);
        file.write(&time, 4);
        file.write(&type, 2); // half a record
        file.close();
    }
    capture.clear();
    auto midi = makeReplay();
    EXPECT_EQ(midi->getDemoFile().getMessageCount(), 1);
    // The "(1)" is the count of whole records kept.
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"Midi::loadDemo - damaged demo file, replaying the whole "
                                                            "records in it:(1) " + demoPath()});
    setFixedTime(0.0);
    poll(*midi);
    EXPECT_EQ(midi->getFader(0, 5), 1.0f);
}

TEST_F(MidiTest, ReplayPassesOverDamagedTimesAndValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 16 bytes per record, the layout written raw below.
    struct Record {
        std::int32_t type, index;
        float value, time;
    } records[] = {
        {1, 7, 127.0f, nan},  // no time: inside no window
        {1, 9, nan, 0.5f},    // no value
        {1, 10, 1e30f, 0.5f}, // a value no integer holds
        {2, 60, -1e30f, 0.5f},
        {1, 8, 127.0f, 1.0f},
    };
    {
        wFile file;
        file.open(demoPath().c_str(), true);
        const std::int32_t count = 5;
        file.write(&count, 4);
        for (const Record& r : records)
            file.write(&r, 16);
        file.close();
    }
    auto midi = makeReplay();
    ASSERT_EQ(midi->getDemoFile().getMessageCount(), 5);
    for (float now : {0.6f, 1.5f, 2.0f}) {
        setFixedTime(now);
        poll(*midi);
        // None of the damaged records take effect at any of the three clock readings.
        EXPECT_EQ(midi->getFader(0, 7), 0.0f) << now;
        EXPECT_EQ(midi->getFader(0, 9), 0.0f) << now;
        EXPECT_EQ(midi->getFader(0, 10), 0.0f) << now;
        // The current note keeps its starting value, so the -1e30 note was passed over.
        EXPECT_EQ(midi->getCurrentNote(), -100) << now;
    }
    EXPECT_EQ(midi->getFader(0, 8), 1.0f) << "the sound message after the damaged ones still plays";
    // The NaN-stamped record never becomes the last applied time; the 1.0 message does.
    EXPECT_EQ(midi->getDemoFile().lastAppliedTime, 1.0f);
}
