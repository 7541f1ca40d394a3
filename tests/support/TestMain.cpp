#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_LEAK_CHECK 1
#endif
#endif
#ifdef ENGINE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

// The GL driver, and under X the display libraries SDL loads, keep memory of windows and
// contexts until the process ends; that is not ours to free, so the leak check leaves
// allocations under them alone. Defined here so every test executable has it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libEGL\nleak:libGLX\nleak:_dri.so\nleak:libgallium\n"
           "leak:libdbus-1\nleak:libX11\nleak:libxcb\n";
}

// Every test runs headless unless the caller chose otherwise: the offscreen video driver gives
// a real GL context without a display, the dummy audio driver a device without sound.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef ENGINE_LEAK_CHECK
    // Look for leaks while only this thread runs, before the libraries' own exit handlers start
    // tearing down their threads; the check at exit is then skipped.
    __lsan_do_leak_check();
#endif
    return result;
}
