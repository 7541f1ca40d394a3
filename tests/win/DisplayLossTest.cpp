// The watch on a connection to the display for its end: what it reads is dropped, the peer's
// end (the server gone, or a forwarded display's link closed from the far side) is the loss.
#include "platform/win/DisplayLoss.h"

#include "tests/support/StopSignalScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// A thread of this process bears the name (its name read as `top -H` shows it).
bool aThreadNamed(const std::string& name)
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (const dirent* task = ::readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            found = true;
    }
    ::closedir(tasks);
    return found;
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
