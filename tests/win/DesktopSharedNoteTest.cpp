// The note every run of the program on one display shares, as text on the display: written and
// read back whole, any other text refused whole (any client may write the property), and the
// keepers that count as holding it.
#include "platform/win/DesktopSharedNote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::desktopplan;
using platform::desktopkeeper::KeeperId;

namespace {

// One note that covers a turned CRTC placed at x 1024, a CRTC with two outputs, a CRTC switched
// off, an output with neither modes nor a preferred one, and a name with spaces. The two keepers
// share their first field but differ in pid and start.
SharedNote twoOutputs()
{
    SharedNote n;
    n.keepers = {{"box-one", 4242, 987654321ULL}, {"box-one", 77, 12ULL}};
    n.setUp.width = 1824;
    n.setUp.height = 768;
    n.setUp.widthMm = 463;
    n.setUp.heightMm = 195;
    CrtcSetUp a;
    a.crtc = 0x40;
    a.mode = {0x5e, 1024, 768};
    a.outputs = {0x4e};
    CrtcSetUp b;
    b.crtc = 0x41;
    b.mode = {0x62, 800, 600};
    b.x = 1024;
    b.rotation = 2;
    b.outputs = {0x4f, 0x50};
    CrtcSetUp off;
    off.crtc = 0x42;
    n.setUp.crtcs = {a, b, off};
    OutputSetUp one;
    one.output = 0x4e;
    one.name = "DUMMY0";
    one.preferred = {0x5e, 1024, 768};
    one.modes = {{0x5e, 1024, 768}, {0x64, 640, 480}};
    OutputSetUp two;
    two.output = 0x4f;
    two.name = "Left side panel";
    n.setUp.outputs = {one, two};
    return n;
}

// Compares two set-ups field by field and in order. Each CRTC's mode is checked alongside its ==.
bool same(const DisplaySetUp& a, const DisplaySetUp& b)
{
    if (a.width != b.width || a.height != b.height || a.widthMm != b.widthMm || a.heightMm != b.heightMm ||
        a.crtcs.size() != b.crtcs.size() || a.outputs.size() != b.outputs.size())
        return false;
    for (std::size_t i = 0; i < a.crtcs.size(); ++i)
        if (!(a.crtcs[i] == b.crtcs[i]) || !(a.crtcs[i].mode == b.crtcs[i].mode))
            return false;
    for (std::size_t i = 0; i < a.outputs.size(); ++i) {
        const OutputSetUp& x = a.outputs[i];
        const OutputSetUp& y = b.outputs[i];
        if (x.output != y.output || x.name != y.name || !(x.preferred == y.preferred) || x.modes != y.modes)
            return false;
    }
    return true;
}

const KeeperId kSelf{"box-one", 4242, 987654321ULL};

// Stands in for asking whether a keeper's process still runs: here only pid 77 does.
bool onlyPid77Runs(const KeeperId& k)
{
    return k.pid == 77;
}

bool everyoneRuns(const KeeperId&)
{
    return true;
}

} // namespace

TEST(DesktopSharedNote, WrittenThenReadIsTheSameNote)
{
    const SharedNote written = twoOutputs();
    SharedNote read;
    // Text written from a note must read back to the same keepers and set-up. The text itself is
    // printed when it fails.
    ASSERT_TRUE(readSharedNote(sharedNoteText(written), read)) << sharedNoteText(written);
    EXPECT_EQ(read.keepers.size(), 2u);
    EXPECT_TRUE(read.keepers[0] == written.keepers[0]);
    EXPECT_TRUE(read.keepers[1] == written.keepers[1]);
    EXPECT_TRUE(same(read.setUp, written.setUp));
}

// Anything but a whole note of ours is refused, and the note given is left as it was.
TEST(DesktopSharedNote, AnyOtherTextIsRefusedWhole)
{
    const std::string good = sharedNoteText(twoOutputs());
    // Edits one spot of a good text. Each row's search string must occur in it, so the rows follow
    // the written form, with ids in decimal: crtc 0x40 as "crtc 64", outputs 0x4f and 0x50 as "79
    // 80".
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"another program's text", "hello\n"},
        {"another version", replaced("note 1", "note 2")},
        {"no screen line", replaced("screen 1824 768 463 195\n", "")},
        {"two screen lines", replaced("screen ", "screen 1 1 1 1\nscreen ")},
        {"a screen of no size", replaced("screen 1824 768", "screen 0 768")},
        {"a CRTC with fewer outputs than it counts", replaced("2 79 80\n", "2 79\n")},
        {"a CRTC with more outputs than written", replaced(" 1 78\n", " 3 78\n")},
        {"a word after a CRTC's fields", replaced(" 1 78\n", " 1 78 extra\n")},
        {"an output without a name", replaced(" Left side panel", "")},
        {"an output claiming a million modes", replaced(" 2 94 1024 768 100 640 480", " 1000000 94 1024 768")},
        {"a keeper without its start", replaced(" 77 12\n", " 77\n")},
        {"a line of no kind", good + "monitor 1\n"},
        {"a number that is no number", replaced("crtc 64", "crtc sixty-four")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The keepers are cleared first. A refused text must leave them empty, so nothing read is
        // stored before the whole text is accepted.
        SharedNote note = twoOutputs();
        note.keepers.clear();
        EXPECT_FALSE(readSharedNote(row.text, note)) << row.text;
        EXPECT_TRUE(note.keepers.empty()) << "the note was changed by a refused text";
    }
}

// The keepers that hold the note besides the asking one: those that still run.
TEST(DesktopSharedNote, OtherKeepersAreThoseThatStillRunButTheAsker)
{
    const SharedNote note = twoOutputs();
    // The asker, kSelf, is left out, which leaves pid 77.
    const std::vector<KeeperId> others = otherKeepers(note, kSelf, &everyoneRuns);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].pid, 77);
    EXPECT_EQ(otherKeepers(note, kSelf, &onlyPid77Runs).size(), 1u);
    // Same first field and pid as kSelf, another start. Both keepers in the note count as others.
    const KeeperId sameProcessAnotherStart{"box-one", 4242, 1ULL};
    EXPECT_EQ(otherKeepers(note, sameProcessAnotherStart, &everyoneRuns).size(), 2u)
        << "a process id given to another process is another keeper";
    // The asker is pid 77 itself, and pid 4242 no longer runs, so no other keeper holds the note.
    EXPECT_TRUE(otherKeepers(note, {"box-one", 77, 12ULL}, &onlyPid77Runs).empty());
}

// A keeper that leaves the note takes with it every keeper that no longer runs (killed on its
// own, none of them leaves by itself); the others stay, in their order.
TEST(DesktopSharedNote, AKeeperLeavesWithEveryKeeperThatNoLongerRuns)
{
    SharedNote note = twoOutputs();
    // A third keeper, pid 78, which only everyoneRuns counts as running.
    note.keepers.push_back({"box-one", 78, 13ULL});
    const struct {
        const char* what;
        KeeperId leaving;
        bool (*running)(const KeeperId&);
        std::vector<long> left;
    } rows[] = {
        {"all still run", kSelf, &everyoneRuns, {77, 78}},
        {"one of the others has ended", kSelf, &onlyPid77Runs, {77}},
        {"a keeper not in the note, every other ended", {"box-one", 5, 1ULL}, &onlyPid77Runs, {77}},
        {"the last that runs leaves", {"box-one", 77, 12ULL}, &onlyPid77Runs, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row works on its own copy, starting from all three keepers.
        SharedNote left = note;
        leaveKeepers(left, row.leaving, row.running);
        std::vector<long> pids;
        for (const KeeperId& k : left.keepers)
            pids.push_back(k.pid);
        EXPECT_EQ(pids, row.left);
    }
}
