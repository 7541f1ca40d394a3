#include "tests/support/FreshCaseState.h"
#include "tests/support/KeeperStart.h"

#include "platform/win/DesktopKeeper.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The leak checker's settings are the program's own (main/LeakCheckDefaults.cpp).

// Every test runs headless unless the caller chose otherwise: the offscreen video driver gives
// a real GL context without a display, the dummy audio driver a device without sound. Every
// case starts from the process-wide state of a fresh process (FreshCaseState), so a whole
// test binary passes in one process, in any order, as each suite does alone.
int main(int argc, char** argv)
{
    // A case that switches to full screen on X starts the desktop's keeper from this program.
    if (platform::desktopkeeper::isKeeperCall(argc, argv)) {
        keeperStart::beforeTheKeeper();
        return platform::desktopkeeper::runKeeper(argc, argv);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCaseState);
    return RUN_ALL_TESTS();
}
