// The window system library's refused RandR requests are passed over, and only those: any other
// X error, a core request's or another extension's, still reaches the handler there was before.
// On a real X server: DemoEndsTest.py starts Xorg with the dummy video driver and runs this suite
// there in a process of its own, since the filter goes in once a process, over the handler there
// is at that moment.
#include "platform/win/RandrRefusals.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The request codes of the errors that reached the handler set before the filter.
std::vector<int> reachedTheHandlerBefore;

int recordTheError(Display*, XErrorEvent* event)
{
    reachedTheHandlerBefore.push_back(event->request_code);
    return 0;
}

class RandrRefusalsChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("ENGINE_XORG_CHILD"))
            GTEST_SKIP() << "runs only on the X server DemoEndsTest.py starts";
    }
};

} // namespace

TEST_F(RandrRefusalsChild, OnlyARefusedRandrRequestIsPassedOver)
{
    const char* const name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(name);
    ASSERT_NE(display, nullptr);
    int randr = 0, xkb = 0, firstEvent = 0, firstError = 0;
    ASSERT_TRUE(XQueryExtension(display, "RANDR", &randr, &firstEvent, &firstError));
    ASSERT_TRUE(XQueryExtension(display, "XKEYBOARD", &xkb, &firstEvent, &firstError));
    // An id that names nothing on the server: a window's, once the window is gone.
    const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);

    struct Refused {
        const char* what;
        std::function<void()> request;
        int requestCode;
        bool passedOver;
    };
    const Refused refused[] = {
        {"a RandR request", [&] { XRRGetCrtcGammaSize(display, gone); }, randr, true},
        {"a core request", [&] { XMapWindow(display, gone); }, X_MapWindow, false},
        {"another extension's request", [&] { XkbBell(display, gone, 0, 0); }, xkb, false},
    };
    // Each request is refused: before the filter its error reaches the handler.
    XSetErrorHandler(&recordTheError);
    for (const Refused& r : refused) {
        reachedTheHandlerBefore.clear();
        r.request();
        XSync(display, False);
        EXPECT_EQ(reachedTheHandlerBefore, std::vector<int>{r.requestCode}) << r.what << ", before the filter";
    }

    platform::randrrefusals::install(name);
    for (const Refused& r : refused) {
        reachedTheHandlerBefore.clear();
        r.request();
        XSync(display, False);
        EXPECT_EQ(reachedTheHandlerBefore, r.passedOver ? std::vector<int>{} : std::vector<int>{r.requestCode})
            << r.what << ", with the filter";
    }
    XCloseDisplay(display);
}
