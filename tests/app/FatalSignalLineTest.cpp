// The words of a fatal signal's line about the run, at each of its stages.
#include "app/FatalSignalLine.h"
#include "platform/os/SignalSafeText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(FatalSignalLine, TheLineNamesTheModeTheFrameAndTheTimeAsTheEndLineWould)
{
    struct Case {
        std::function<void()> run;
        const char* signalWords;
        const char* expected;
    } cases[] = {
        {[] { FatalSignalLine::startingMode(1); }, "SIGABRT (abort)",
         "demo: mode 1 (production) died of SIGABRT (abort) during start-up"},
        {[] {
             FatalSignalLine::startingMode(2);
             FatalSignalLine::modeUp(false);
         },
         "SIGBUS (bus error)", "demo: mode 2 (viewer) died of SIGBUS (bus error) before its first frame"},
        // The render-out's clock: frame 3465 at 25 frames a second.
        {[] {
             FatalSignalLine::startingMode(1);
             FatalSignalLine::modeUp(true);
             FatalSignalLine::frameBegun(3465);
             FatalSignalLine::frameTime(3464 / 25.0);
         },
         "SIGSEGV (segmentation fault)",
         "demo: mode 1 (production) died of SIGSEGV (segmentation fault) while drawing frame 3465, 138.6 s into "
         "the music"},
        // A run without music counts from its first frame.
        {[] {
             FatalSignalLine::startingMode(4);
             FatalSignalLine::modeUp(false);
             FatalSignalLine::frameBegun(12);
             FatalSignalLine::frameTime(0.44);
         },
         "SIGFPE (arithmetic fault)",
         "demo: mode 4 (game) died of SIGFPE (arithmetic fault) while drawing frame 12, 0.4 s into the run"},
        // A new run starts from nothing: the frame and time of the one before are gone.
        {[] {
             FatalSignalLine::startingMode(3);
             FatalSignalLine::modeUp(false);
             FatalSignalLine::ending();
         },
         "SIGILL (illegal instruction)", "demo: mode 3 died of SIGILL (illegal instruction) while ending, after 0 frames"},
        {[] {
             FatalSignalLine::startingMode(8);
             FatalSignalLine::modeUp(true);
             FatalSignalLine::frameBegun(1);
             FatalSignalLine::ending();
         },
         "SIGABRT (abort)", "demo: mode 8 (remix) died of SIGABRT (abort) while ending, after 1 frame"},
    };
    for (const Case& c : cases) {
        c.run();
        platform::SignalSafeText line;
        FatalSignalLine::describe(line, c.signalWords);
        EXPECT_EQ(std::string(line.text()), c.expected);
    }
}
