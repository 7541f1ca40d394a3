#include "platform/win/DisplayLoss.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/StopSignals.h"
#include "platform/os/TerminalQueue.h"
#include "platform/os/Thread.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace platform {
namespace displayloss {

namespace {

// The display's name, set once at the installation, before any thread can read it.
std::string& displayName()
{
    static std::string& name = *new std::string;
    return name;
}

std::atomic<bool> lost{false};

// The connection of the program's own that the watch looks at, kept to the process's end.
Display* watched = nullptr;

[[noreturn]] void endAtTheLoss()
{
    lost.store(true);
    platform::endTheRunHere();
    // No run's end is set (a test's process), or it found nothing to end: the process ends here
    // all the same, as Xlib's own handler would end it, but past no exit handler.
    outputDebugString(("Window - the connection to the display " + displayName() + " broke\n").c_str());
    giveTheTerminalItsTime();
    std::_Exit(1);
}

int onConnectionLost(Display*)
{
    endAtTheLoss();
}

void lostByTheWatch()
{
    endAtTheLoss();
}

} // namespace

void install(const char* name)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    displayName() = name ? name : "";
    XSetIOErrorHandler(&onConnectionLost);
    // Kept open to the process's end, never asked anything: only its end is watched. Its
    // opening asks the display.
    {
        const DisplayWait onTheDisplay;
        watched = XOpenDisplay(name);
    }
    if (watched)
        watchForHangUp(ConnectionNumber(watched), &lostByTheWatch);
}

const char* lostDisplay()
{
    return lost.load() ? displayName().c_str() : nullptr;
}

void watchForHangUp(int fd, void (*onLost)())
{
    std::thread([fd, onLost] {
        Thread::nameCallingThread(kWatchThreadName);
        for (;;) {
            pollfd wait{fd, POLLIN | POLLRDHUP, 0};
            const int ready = ::poll(&wait, 1, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (wait.revents & POLLNVAL))
                return;
            bool ended = (wait.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
            if (!ended && (wait.revents & POLLIN)) {
                // Nothing asked, little comes (a keyboard's mapping changed): dropped.
                char chunk[256];
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                ended = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK);
            }
            if (ended) {
                onLost();
                return;
            }
        }
    }).detach();
}

} // namespace displayloss
} // namespace platform
