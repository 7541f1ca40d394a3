/*
 * Drives Remix::update one frame at a time over a script read against the recording table, whose
 * handlers log each call instead of acting, and compares each frame's log with the expected text.
 * Each case fixes the revision, loads a script and walks a list of frame times. The expected
 * strings show which phases (start, update with its t, end, frame) ran for which command and in
 * what order, which pins down how revisions 1 and 2 walk the command list and that revisions 0 and
 * 3 run nothing. Further tests check that the other names dispatch to their rows' handlers and how
 * Remix::progress turns start, duration and time into t.
 */
#include "app/DemoClock.h"
#include "platform/win/MessageQueue.h"
#include "remix/Remix.h"
#include "tests/remix/RecordingTable.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The time written into remix->time before the frame's single update.
struct Frame {
    float now;
    // The calls of the frame in order, blank-separated (RecordingTable's text).
    const char* calls;
};

struct DispatchCase {
    const char* what;
    // Written into remix->revision before the script is loaded.
    int revision;
    const char* script;
    std::vector<Frame> frames;
};

// SetUp and TearDown are also called by hand inside the tests, so each case gets a fresh remix,
// clock and message queue.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built with a null renderer; these tests only dispatch commands and never draw.
        remix = new Remix(nullptr);
        // The script resolves its commands against recording::table(), so every handler it reaches
        // only appends to recording::calls().
        remix->script = new AktionsSkript(recording::table());
        // The global currentRemix is pointed at this remix before any script is loaded.
        currentRemix = remix.get();
        // The frame's time comes from the pinned clock: update then dispatches at remix->time.
        setFixedTime(0.0);
    }
    void TearDown() override
    {
        // Releasing the SmartPtr frees the remix; InitTest shows this also clears currentRemix.
        remix = nullptr;
        resetTime();
        platform::resetMessageQueue();
    }

    // readText takes the text and its length, measured here from the C string.
    void load(const char* text) { remix->script->readText(text, int(std::string(text).size())); }

    // One frame through the remix's update at now.
    std::string frame(float now)
    {
        // Cleared first so the returned text holds only this frame's calls.
        recording::calls().clear();
        remix->time = now;
        // The argument is 0.0 on every frame; the time that matters reaches dispatch only through
        // remix->time.
        remix->update(0.0);
        std::string joined;
        for (const recording::Call& c : recording::calls())
            joined += (joined.empty() ? "" : " ") + recording::text(c);
        return joined;
    }

    DebugCapture capture;
    SmartPtr<Remix> remix;
};

} // namespace

TEST_F(Dispatch, ScriptsAgainstTimeSequences)
{
    const char* const oneCommand = "5 2 setKey ( 0 )";
    // In revision 2 every frame first runs the start of each command, last to first, then walks
    // from the first command. With setKey at 5 for 2 s, 5.5 gives t = (5.5 - 5) / 2 = 0.25. In the
    // "command at 10" case, at 6.0 the walk stops at command 0 (start 10), so command 1 gets no
    // update; at 10.5 command 0 updates at 0.5 and command 1 ends.
    const DispatchCase cases[] = {
        {"revision 2, forward: crossed once, then updates, then its end every frame",
         2, oneCommand, {{4.0f, "s0"}, {5.5f, "s0 u0:0.25*"}, {6.0f, "s0 u0:0.5"}, {7.5f, "s0 e0"}, {8.0f, "s0 e0"}}},
        {"revision 2, back from after the end to before the start: one negative update, then nothing",
         2, oneCommand, {{8.0f, "s0 e0"}, {3.0f, "s0 u0:-1*"}, {3.5f, "s0"}, {4.0f, "s0"}}},
        {"revision 2, forward jump over the whole command: its end, crossed",
         2, oneCommand, {{4.0f, "s0"}, {9.0f, "s0 e0*"}}},
        // Both ends of the crossing count: a frame right at 5.0 and the one after both cross it.
        {"revision 2, duration 0: its end from 5.0 on, never an update",
         2, "5 0 setKey ( 0 )", {{4.0f, "s0"}, {5.0f, "s0 e0*"}, {6.0f, "s0 e0*"}, {7.0f, "s0 e0"}}},
        {"revision 2, a command at 10 before one at 5: the walk stops at the first",
         2, "10 1 setKey ( 0 )\n5 1 setKey ( 1 )",
         {{4.0f, "s1 s0"}, {6.0f, "s1 s0"}, {9.0f, "s1 s0"}, {10.5f, "s1 s0 u0:0.5* e1"}}},
        {"revision 2, duration below 0.001: t is 0",
         2, "5 0.0005 setKey ( 0 )", {{5.0002f, "s0 u0:0"}}},
        {"revision 2, immediate: started and ended on every frame",
         2, "= setKey ( 0 )", {{0.0f, "s0 e0"}, {3.0f, "s0 e0"}}},
        {"revision 1: started once, updated, ended once",
         1, oneCommand, {{0.0f, ""}, {5.5f, "s0 u0:0.25*"}, {6.0f, "u0:0.5"}, {7.5f, "e0"}, {8.0f, ""}}},
        {"revision 1: start and end in one frame when both are passed",
         1, oneCommand, {{0.0f, ""}, {9.0f, "s0 e0*"}, {10.0f, ""}}},
        {"revision 1: a jump back before the start drops the command without its end",
         1, oneCommand, {{0.0f, ""}, {5.5f, "s0 u0:0.25*"}, {4.0f, ""}, {6.0f, ""}, {8.0f, ""}}},
        {"revision 1: a later command waits for the one before it",
         1, "5 1 setKey ( 0 )\n2 1 setKey ( 1 )", {{3.0f, ""}, {5.5f, "s0 s1 u0:0.5* e1"}}},
        {"revision 0: nothing", 0, oneCommand, {{4.0f, ""}, {6.0f, ""}, {8.0f, ""}}},
        {"revision 3: nothing", 3, oneCommand, {{4.0f, ""}, {6.0f, ""}}},
        {"a name without a row runs nothing in any phase",
         2, "0 2 loadScene ( 0 &a )\n0 2 noSuchCommand ( )", {{0.0f, ""}, {1.0f, ""}, {3.0f, ""}}},
        {"a row without start or update starts nothing and updates through its frame handler",
         2, "1 2 ISetImageNr ( 0 1 )", {{0.0f, ""}, {1.5f, "f0*"}, {2.0f, "f0"}, {3.5f, "e0"}}},
        // Its start is an update, which sees the flag the previous walk left.
        {"an update-only row starts with t 0 and ends with t 1",
         2, "1 2 setScale ( 1 2 )",
         {{0.0f, "u0:0"}, {1.5f, "u0:0 u0:0.25*"}, {2.0f, "u0:0* u0:0.5"}, {3.5f, "u0:0 u0:1"}}},
    };
    // The first manual SetUp replaces the remix of gtest's own SetUp, and gtest's TearDown runs
    // once more after the last manual TearDown, on a remix that is already released.
    for (const DispatchCase& c : cases) {
        SetUp();
        // The revision is set before the script is loaded and before the first frame.
        remix->revision = c.revision;
        load(c.script);
        for (const Frame& f : c.frames)
            EXPECT_EQ(frame(f.now), f.calls) << c.what << " at " << f.now;
        TearDown();
    }
}

// The five other names run their rows' handlers in every phase, as the rows' own names do.
TEST_F(Dispatch, OtherNamesRunAsTheirRows)
{
    // Each other name, the row name it stands for, and that row's index.
    const struct {
        const char* alias;
        const char* rowName;
        int row;
    } pairs[] = {{"faderTo", "faderTp", 1},
                 {"animateSphereFadeIn", "animateSphereFadeInd", 33},
                 {"animateMaxDistance", "setMaxDistance", 42},
                 {"animateScale", "setScale", 43},
                 {"IAnimateImageAlphaCompare", "animateImageAlphaCompare", 55}};
    for (int revision : {1, 2}) {
        for (const auto& p : pairs) {
            // Index 0 holds the run under the other name, index 1 the run under the row's own
            // name.
            std::vector<std::string> seen[2];
            std::vector<int> rows[2];
            const std::string names[2] = {p.alias, p.rowName};
            for (int k = 0; k < 2; ++k) {
                SetUp();
                remix->revision = revision;
                // Both runs use the same start (1 s), duration (2 s) and arguments, so any
                // difference in the logs can come only from the name.
                const std::string script = "1 2 " + names[k] + " ( 1 , 0 , 1 )";
                load(script.c_str());
                // Before the start, at it, inside it (2.0 gives t 0.5, 2.5 gives 0.75) and after
                // the end at 3.0.
                for (float now : {0.0f, 1.0f, 2.0f, 2.5f, 3.5f, 4.0f}) {
                    seen[k].push_back(frame(now));
                    // The row index of every call is collected so the handlers themselves are
                    // compared, not only the log text.
                    for (const recording::Call& call : recording::calls())
                        rows[k].push_back(call.row);
                }
                if (k == 0) {
                    // Loading the other name leaves a message naming it in the debug capture.
                    EXPECT_TRUE(capture.contains(p.alias)) << "binding reports " << p.alias;
                }
                TearDown();
            }
            EXPECT_EQ(seen[0], seen[1]) << p.alias << " revision " << revision;
            EXPECT_EQ(rows[0], rows[1]) << p.alias;
            // Without calls the row loop below would pass on nothing.
            ASSERT_FALSE(rows[0].empty()) << p.alias;
            for (int row : rows[0])
                EXPECT_EQ(row, p.row) << p.alias;
        }
    }
}

TEST_F(Dispatch, FaderToRunsAsRowOneInAllThreePhases)
{
    remix->revision = 2;
    load("1 2 faderTo ( 11 , 0 , 1 )");
    EXPECT_TRUE(capture.contains("faderTo"));
    // The loaded command's own onStart pointer is null, yet the frames below still log its start.
    EXPECT_EQ(remix->script->getCommand(0).onStart, nullptr);
    EXPECT_EQ(frame(0.0f), "s0");
    // (2.0 - 1) / 2 gives t 0.5.
    EXPECT_EQ(frame(2.0f), "s0 u0:0.5*");
    // 3.5 lies past the end at 3.0, so the end runs after the start sweep.
    EXPECT_EQ(frame(3.5f), "s0 e0");
    // frame clears the log, so only the last frame's calls are checked here.
    for (const recording::Call& call : recording::calls())
        EXPECT_EQ(call.row, 1);
}

TEST(DispatchProgress, TFromStartAndDuration)
{
    const struct {
        float start, duration, now, t;
    } cases[] = {
        {5.0f, 2.0f, 6.0f, 0.5f},   {5.0f, 2.0f, 4.0f, -0.5f}, {5.0f, 2.0f, 8.0f, 1.5f},
        {5.0f, 0.001f, 5.0f, 0.0f}, {5.0f, 0.0009f, 9.0f, 0.0f}, {5.0f, 0.0f, 9.0f, 0.0f},
        {5.0f, -3.0f, 9.0f, 0.0f},  {-2.0f, -2.0f, 7.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ASCommand command;
        command.start = c.start;
        command.duration = c.duration;
        EXPECT_FLOAT_EQ(Remix::progress(command, c.now), c.t) << c.start << " " << c.duration << " " << c.now;
    }
}
