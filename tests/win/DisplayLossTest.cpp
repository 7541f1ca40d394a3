// The watch on a connection to the display for its end: what it reads is dropped, the peer's
// end (the server gone, or a forwarded display's link closed from the far side) is the loss.
#include "platform/win/DisplayLoss.h"

#include "platform/win/RandrRefusals.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StopSignalScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> losses{0};

void countLoss()
{
    ++losses;
}

int unread(int fd)
{
    int bytes = -1;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Another thread of this process bears the name (its name read as `top -H` shows it).
bool aThreadNamed(const std::string& name)
{
    const std::vector<std::string> names = otherThreads();
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(DisplayLoss, WhatComesIsDroppedAndThePeersEndIsTheLoss)
{
    // The peer closes its socket (the server ended), or only its side of the link (a TCP link
    // of a forwarded display, closed from the far end).
    for (bool halfClosed : {false, true}) {
        SCOPED_TRACE(halfClosed ? "half closed" : "closed");
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        losses = 0;
        platform::displayloss::watchForHangUp(ends[0], &countLoss);
        // Named, so that a user (and a test of the program) tells it from the others.
        EXPECT_TRUE(untilOrAMinute([] { return aThreadNamed(platform::displayloss::kWatchThreadName); }));
        // A keyboard's mapping changed, twice: events nobody asked for, read and dropped. The
        // second read shows the watch went on past the first, so a loss said for it is said by
        // now.
        const char event[32] = {34};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(::write(ends[1], event, sizeof event), static_cast<ssize_t>(sizeof event));
            ASSERT_TRUE(untilOrAMinute([&] { return unread(ends[0]) == 0; })) << "the watch stopped reading";
        }
        EXPECT_EQ(losses, 0) << "data taken for the connection's end";
        if (halfClosed)
            ASSERT_EQ(::shutdown(ends[1], SHUT_WR), 0);
        else
            ASSERT_EQ(::close(ends[1]), 0);
        EXPECT_TRUE(untilOrAMinute([] { return losses > 0; })) << "the end was not seen";
        EXPECT_EQ(losses, 1);
        if (halfClosed)
            ::close(ends[1]);
        ::close(ends[0]);
    }
}

namespace {

// A display that takes a connection and never answers it, as a stopped server does: an open of
// its name ("127.0.0.1:N", a port of X's over TCP) waits for the connection's set-up until the
// display hangs up.
class DisplayThatNeverAnswers {
public:
    DisplayThatNeverAnswers()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0 && ntohs(at.sin_port) > 6000)
            m_name = "127.0.0.1:" + std::to_string(ntohs(at.sin_port) - 6000);
        m_fd = fd;
    }
    ~DisplayThatNeverAnswers() { hangUp(); }
    DisplayThatNeverAnswers(const DisplayThatNeverAnswers&) = delete;
    DisplayThatNeverAnswers& operator=(const DisplayThatNeverAnswers&) = delete;

    // Empty where no display could be made.
    const std::string& name() const { return m_name; }
    // The connection waiting for its set-up is refused: the open fails.
    void hangUp()
    {
        const int fd = m_fd.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::atomic<int> m_fd{-1};
    std::string m_name;
};

void noStopCheck() {}

} // namespace

// Each install opens a connection of its own to the display: a display that does not answer
// holds that open, which is a wait on the display the stop watch bounds as any other.
TEST(DisplayLoss, TheInstallsOpenTheirConnectionInAWaitOnTheDisplay)
{
    const struct {
        const char* install;
        void (*make)(const char* displayName);
    } rows[] = {
        {"the loss watch's", &platform::displayloss::install},
        {"the RandR refusals'", &platform::randrrefusals::install},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.install);
        // Each install is the process's once, and the loss watch's ends the process at a loss.
        const int status = runInChild([&row] {
            DisplayThatNeverAnswers display;
            if (display.name().empty())
                return 2;
            // A bound every wait has reached at once: a wait under way is one past it.
            platform::setStopCheck(&noStopCheck, 3600.0, 0.0);
            std::atomic<bool> waited{false};
            std::thread hangUp([&display, &waited] {
                waited = untilOrAMinute([] { return platform::isStuckOnTheDisplay(); });
                display.hangUp();
            });
            row.make(display.name().c_str());
            hangUp.join();
            const bool after = platform::isStuckOnTheDisplay();
            platform::setStopCheck(nullptr);
            return waited && !after ? 0 : 1;
        }, std::chrono::minutes(3));
        if (status == 2)
            GTEST_SKIP() << "no port of the loopback's to stand for a display";
        EXPECT_EQ(status, 0) << "the open was no wait on the display, or the wait outlived it";
    }
}
