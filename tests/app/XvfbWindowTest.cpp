#include "tests/app/AppFixture.h"

#include "platform/win/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// The main window on a real X server: the program runs under Xvfb with SDL's X11 driver and
// the window's own pixels are read back from the server, not from the device's back buffer.

namespace {

const char* const innerMarker = "ENGINE_XVFB_INNER";

// Xlib is reached at run time (SDL loads it the same way), so the tests need no link to it.
struct Xlib {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    decltype(&XOpenDisplay) openDisplay = library ? reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(library, "XOpenDisplay")) : nullptr;
    decltype(&XCloseDisplay) closeDisplay = library ? reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(library, "XCloseDisplay")) : nullptr;
    decltype(&XGetImage) getImage = library ? reinterpret_cast<decltype(&XGetImage)>(dlsym(library, "XGetImage")) : nullptr;
    decltype(&XSync) sync = library ? reinterpret_cast<decltype(&XSync)>(dlsym(library, "XSync")) : nullptr;
    ~Xlib()
    {
        if (library)
            dlclose(library);
    }
    bool ok() const { return openDisplay && closeDisplay && getImage && sync; }
};

// The inner run: only under Xvfb, started by the test above.
class XvfbChild : public AppFixture {
protected:
    void SetUp() override
    {
        if (!std::getenv(innerMarker))
            GTEST_SKIP() << "runs only under Xvfb, started by XvfbWindow";
        AppFixture::SetUp();
    }
};

} // namespace

TEST(XvfbWindow, ScreenshotOfTheRealWindowShowsTheFrame)
{
    if (std::getenv(innerMarker))
        GTEST_SKIP() << "this is the run under Xvfb";
    if (!onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    TempDirectory temp;
    const std::string command = std::string("xvfb-run -a -s '-screen 0 800x600x24' env SDL_VIDEODRIVER=x11 ") +
                                innerMarker + "=1 '" + self + "' --gtest_filter=XvfbChild.RealWindowShowsTheFrame > '" +
                                temp.file("out.txt") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string output = temp.read("out.txt");
    // Passed, not skipped or filtered away.
    EXPECT_NE(output.find("[       OK ] XvfbChild.RealWindowShowsTheFrame"), std::string::npos) << output;
}

TEST_F(XvfbChild, RealWindowShowsTheFrame)
{
    Xlib x;
    ASSERT_TRUE(x.ok());
    start(64, 48);
    ASSERT_NE(TestMainPart::last, nullptr);
    run(5);
    ASSERT_GE(app->getFrameNumber(), 3);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(platform::sdlWindowOf(app->getWindow()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = x.openDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    x.sync(display, False);
    XImage* image = x.getImage(display, info.info.x11.window, 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto pixel = [&](int px, int py) { return std::uint32_t(XGetPixel(image, px, py)) | 0xFF000000u; };
    for (int y : {4, 24, 43}) {
        EXPECT_TRUE(colorNear(pixel(8, y), TestMainPart::kLeftColor, 3)) << y;
        EXPECT_TRUE(colorNear(pixel(55, y), TestMainPart::kRightColor, 3)) << y;
    }
    XDestroyImage(image);
    x.closeDisplay(display);
}
