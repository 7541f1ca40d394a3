// The link's lines between the program and its desktop keeper; see DesktopKeeperLink.h.

#include "platform/win/DesktopKeeperLink.h"

#include "platform/os/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace desktopkeeper {

// Sends until every byte of the line and its newline is out. MSG_NOSIGNAL makes a closed peer give
// an error rather than SIGPIPE, so a dead keeper or program yields false instead of ending the
// process.
bool sendLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send of zero bytes counts as a gone link too, so the loop cannot spin.
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

Read readLine(int fd, std::string& buffer, std::string& line, const std::chrono::steady_clock::time_point* deadline,
              const volatile std::sig_atomic_t* stopped)
{
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return Read::Line;
        }
        // Past the deadline what has come already is still read (a word, or the link's end).
        int timeout = -1;
        // The time left is clamped at 0, so past the deadline poll still sees data already
        // waiting; only an empty poll at timeout 0 returns Late.
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd wait{fd, POLLIN, 0};
        int ready = 0;
        if (stopped) {
            sigset_t during;
            ::sigprocmask(SIG_SETMASK, nullptr, &during);
            // The stops are unblocked only inside ppoll, which swaps the mask atomically: one that
            // came earlier stays pending and interrupts this wait.
            for (int signum : kStopSignals)
                sigdelset(&during, signum);
            // For example, a timeout of 1500 ms gives {1, 500000000}.
            const timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
            ready = ::ppoll(&wait, 1, timeout < 0 ? nullptr : &limit, &during);
            // An interruption by any other signal, or with *stopped unset, retries below.
            if (ready < 0 && errno == EINTR && *stopped)
                return Read::Stopped;
        } else {
            ready = ::poll(&wait, 1, timeout);
        }
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Read::Closed;
        if (ready == 0) {
            if (timeout == 0)
                return Read::Late;
            // A poll that timed out early recomputes the time left.
            continue;
        }
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Read::Closed;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string answerLine(int outcome, const std::string& words)
{
    return std::to_string(outcome) + " " + words;
}

AnswerLine readAnswerLine(const std::string& line)
{
    const std::size_t space = line.find(' ');
    AnswerLine answer;
    // For "2 set back", the outcome is 2 and the words are "set back"; without a space the whole
    // line is the outcome and the words are empty.
    answer.outcome = std::atoi(line.substr(0, space).c_str());
    answer.words = space == std::string::npos ? "" : line.substr(space + 1);
    return answer;
}

sigset_t stopSignalSet()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signum : kStopSignals)
        sigaddset(&stops, signum);
    return stops;
}

} // namespace desktopkeeper
} // namespace platform
