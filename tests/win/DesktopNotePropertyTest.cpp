// The display's shared note as its root window's property, on a real X server: the first case
// starts Xvfb and runs the others there in a process of their own (the set-back's X error handler is
// the process's). Which keepers of a note count as running, a note longer than the property's
// first read, and the last run's end taking the note with the entries of keepers that ended.
// Compiled alone: Xlib's macros would reach into the files of its batch.
#include "platform/win/DesktopModes.h"
#include "platform/win/DesktopNoteProperty.h"
#include "platform/win/DesktopSharedNote.h"
#include "platform/win/KeeperIdentity.h"
#include "tests/support/TempDirectory.h"
#include "tests/win/PausedChild.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;
using desktopkeeper::KeeperId;

namespace {

const char* const kXvfbMarker = "ENGINE_NOTE_XVFB";

class DesktopNoteOnXvfbChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(kXvfbMarker))
            GTEST_SKIP() << "runs only under the Xvfb DesktopNoteOnXvfb starts";
        name = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr) << name;
        property = XInternAtom(display, desktopnote::kNoteProperty, False);
        std::string why;
        ASSERT_TRUE(desktopmodes::note(name, user, why)) << why;
    }

    void TearDown() override
    {
        if (display) {
            XDeleteProperty(display, DefaultRootWindow(display), property);
            XCloseDisplay(display);
        }
    }

    // The property as any client of the display may write it.
    void writeProperty(const std::string& text)
    {
        XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(display, False);
    }

    bool propertyLeft()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 0, False, AnyPropertyType, &type,
                           &format, &items, &after, &data);
        if (data)
            XFree(data);
        return type != None;
    }

    // A note of another run in full screen at a mode of its own, held by keeper.
    static desktopplan::SharedNote otherRunsNote(const KeeperId& keeper)
    {
        desktopplan::SharedNote note;
        note.keepers = {keeper};
        note.setUp.width = 640;
        note.setUp.height = 480;
        return note;
    }

    static std::string sizeOf(const desktopplan::DisplaySetUp& setUp)
    {
        return std::to_string(setUp.width) + " x " + std::to_string(setUp.height);
    }

    std::string name;
    Display* display = nullptr;
    Atom property = None;
    desktopplan::DisplaySetUp user;
};

KeeperId changed(KeeperId keeper, void (*change)(KeeperId&))
{
    change(keeper);
    return keeper;
}

// An Xvfb of the case's own, on a display number the server takes itself: a number chosen
// beforehand may be taken meanwhile by another server starting beside it.
class OwnXvfb {
public:
    OwnXvfb()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        const std::string fd = std::to_string(ends[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // No reset when its last client goes: between two cases it would refuse connections.
        std::string words[] = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
        char* args[std::size(words) + 1] = {};
        for (std::size_t i = 0; i < std::size(words); ++i)
            args[i] = words[i].data();
        if (::posix_spawnp(&m_server, "Xvfb", &actions, nullptr, args, environ) != 0)
            m_server = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        // Its number once it takes connections; a server that neither says it nor ends is waited
        // for only so long (a guard against a hang).
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (m_server > 0 && ::poll(&ready, 1, 60000) > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~OwnXvfb()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    std::string display; // "" where it did not start

private:
    pid_t m_server = -1;
};

} // namespace

TEST(DesktopNoteOnXvfb, ItsCasesPassUnderXvfb)
{
    if (std::getenv(kXvfbMarker))
        GTEST_SKIP() << "this is the run under Xvfb";
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const OwnXvfb server;
    ASSERT_NE(server.display, "") << "Xvfb did not start";
    TempDirectory temp;
    const std::string command = std::string("DISPLAY=") + server.display + " " + kXvfbMarker + "=1 '" + self +
                                "' --gtest_filter='DesktopNoteOnXvfbChild.*' > '" + temp.file("out.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = temp.read("out.txt");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  PASSED  ] 0 tests"), std::string::npos) << output;
}

// A keeper that starts takes the user's set-up from a note held by a keeper that runs, and
// passes over one held by a live process whose id the keeper had before (another start) or by a
// keeper of another machine that this one cannot ask: it notes the display as it is.
TEST_F(DesktopNoteOnXvfbChild, ANoteIsTakenOnlyFromAKeeperThatRuns)
{
    PausedChild other;
    ASSERT_GT(other.pid(), 0);
    const KeeperId running = desktopkeeper::keeperOfProcess(other.pid());
    const struct {
        const char* what;
        KeeperId holder;
        bool taken;
    } rows[] = {
        {"a keeper that runs", running, true},
        {"a live process, another start", changed(running, [](KeeperId& k) { k.started += 1; }), false},
        {"a live process and its start, another machine", changed(running, [](KeeperId& k) { k.host += "-2"; }),
         false},
    };
    const KeeperId self = desktopkeeper::thisKeeper();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeProperty(desktopplan::sharedNoteText(otherRunsNote(row.holder)));
        desktopplan::DisplaySetUp noted;
        std::string why;
        ASSERT_TRUE(desktopmodes::noteShared(name, self, noted, why)) << why;
        EXPECT_EQ(sizeOf(noted), row.taken ? "640 x 480" : sizeOf(user));
    }
}

// Any client may write the property, at any length: a note longer than the first read is
// refused whole, as its first part may read as a whole note (a long output name cut short).
TEST_F(DesktopNoteOnXvfbChild, ANoteLongerThanTheFirstReadIsRefusedWhole)
{
    PausedChild other;
    ASSERT_GT(other.pid(), 0);
    desktopplan::SharedNote note = otherRunsNote(desktopkeeper::keeperOfProcess(other.pid()));
    note.setUp.outputs.emplace_back();
    const std::size_t bare = desktopplan::sharedNoteText(note).size(); // the output without a name
    const std::size_t most = static_cast<std::size_t>(desktopnote::kMostNoteBytes);
    const struct {
        std::size_t length;
        bool taken;
    } rows[] = {{most, true}, {most + 1, false}, {most + 4096, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        note.setUp.outputs[0].name.assign(row.length - bare, 'x');
        const std::string text = desktopplan::sharedNoteText(note);
        ASSERT_EQ(text.size(), row.length);
        desktopplan::SharedNote part;
        ASSERT_TRUE(desktopplan::readSharedNote(text.substr(0, most), part)) << "its first part reads whole";
        writeProperty(text);
        desktopplan::SharedNote read;
        const bool taken = desktopnote::NoteGrab(display).read(read);
        EXPECT_EQ(taken, row.taken);
        if (taken) {
            EXPECT_EQ(read.setUp.outputs.at(0).name.size(), note.setUp.outputs[0].name.size());
        }
        // And a keeper that starts on it notes the display as it is.
        desktopplan::DisplaySetUp noted;
        std::string why;
        ASSERT_TRUE(desktopmodes::noteShared(name, desktopkeeper::thisKeeper(), noted, why)) << why;
        EXPECT_EQ(sizeOf(noted), row.taken ? "640 x 480" : sizeOf(user));
    }
}

// Two runs share the note; the other run's keeper ends without leaving it (killed alone), and
// the last run's end takes the whole note from the display, the ended keeper's entry with it,
// whether or not that keeper was reaped yet.
TEST_F(DesktopNoteOnXvfbChild, TheLastRunsEndTakesTheNoteWithTheEntriesOfEndedKeepers)
{
    const KeeperId self = desktopkeeper::thisKeeper();
    for (const bool reaped : {true, false}) {
        SCOPED_TRACE(reaped ? "the other keeper reaped" : "the other keeper a zombie");
        PausedChild other;
        ASSERT_GT(other.pid(), 0);
        const KeeperId otherId = desktopkeeper::keeperOfProcess(other.pid());
        desktopplan::Note mine;
        desktopplan::DisplaySetUp theirs;
        std::string why;
        ASSERT_TRUE(desktopmodes::noteShared(name, self, mine.setUp, why)) << why;
        ASSERT_TRUE(desktopmodes::noteShared(name, otherId, theirs, why)) << why;
        desktopplan::SharedNote shared;
        ASSERT_TRUE(desktopnote::NoteGrab(display).read(shared));
        ASSERT_EQ(shared.keepers.size(), 2u);
        if (reaped)
            other.end();
        else
            other.killUnreaped();
        EXPECT_EQ(desktopmodes::restore(name, mine, self, desktopmodes::Turn::Last).outcome,
                  desktopmodes::Restored::AlreadyBack);
        EXPECT_FALSE(propertyLeft());
    }
}
