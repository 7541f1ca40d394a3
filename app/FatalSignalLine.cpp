/*
 * Keeps the run's stage, mode, music flag, frame number and clock time in lock-free atomics. The
 * entry point and the frame loop store them, and a fatal-signal handler can read them without
 * taking a lock. startingMode resets the frame, time and music and moves to StartUp; modeUp moves
 * to Frames, and ending moves to Ending. describe loads the stage once and picks the wording of
 * its line from it.
 */
#include "app/FatalSignalLine.h"

#include "app/RunReport.h"
#include "platform/os/FatalSignalReport.h"
#include "platform/os/SignalSafeText.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<FatalSignalLine::Stage> stage{FatalSignalLine::Stage::BeforeMode};
std::atomic<int> mode{0};
std::atomic<bool> music{false};
std::atomic<int> frame{0};
std::atomic<std::int64_t> tenths{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler reads these values");

} // namespace

void FatalSignalLine::install()
{
    platform::installFatalSignalReport(&describe);
}

void FatalSignalLine::startingMode(int m)
{
    mode.store(m);
    music.store(false);
    frame.store(0);
    tenths.store(0);
    // The stage is stored after the reset values, so a reader that sees StartUp never pairs it
    // with the previous mode's frame.
    stage.store(Stage::StartUp);
}

void FatalSignalLine::modeUp(bool withMusic)
{
    music.store(withMusic);
    stage.store(Stage::Frames);
}

void FatalSignalLine::ending()
{
    stage.store(Stage::Ending);
}

void FatalSignalLine::frameBegun(int n)
{
    frame.store(n);
}

void FatalSignalLine::frameTime(double seconds)
{
    // The time is kept as a rounded count of tenths of a second for addTenths: 138.64 s is stored
    // as 1386.
    tenths.store(std::int64_t(std::llround(seconds * 10.0)));
}

void FatalSignalLine::describe(platform::SignalSafeText& line, const char* signalWords)
{
    const Stage now = stage.load();
    line.add("demo: ");
    if (now == Stage::BeforeMode) {
        line.add("died of ").add(signalWords).add(" before a mode started");
        return;
    }
    const int m = mode.load();
    const char* name = RunReport::modeName(m);
    line.add("mode ").addNumber(m);
    // The name in brackets is added only when modeName returns a non-empty string.
    if (*name)
        line.add(" (").add(name).add(")");
    line.add(" died of ").add(signalWords);
    const int n = frame.load();
    if (now == Stage::StartUp)
        line.add(" during start-up");
    else if (now == Stage::Ending)
        line.add(" while ending, after ").addNumber(n).add(n == 1 ? " frame" : " frames");
    else if (n == 0)
        line.add(" before its first frame");
    else
        line.add(" while drawing frame ")
            .addNumber(n)
            .add(", ")
            .addTenths(tenths.load())
            .add(music.load() ? " s into the music" : " s into the run");
}
