// The lines between the program and its desktop keeper, over a socket pair of the case's own:
// lines cut anywhere by the socket come out whole and in order, what came before a deadline is
// still read after it, and the keeper hears each of the program's stop signals while it waits
// (and only then).
#include "platform/os/StopSignals.h"
#include "platform/win/DesktopKeeperLink.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::desktopkeeper;

namespace {

struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~SocketPair()
    {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    void closeWriter()
    {
        ::close(ends[1]);
        ends[1] = -1;
    }
    void write(const std::string& text)
    {
        ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    int ends[2] = {-1, -1};
};

std::chrono::steady_clock::time_point in(std::chrono::milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}

// A guard against a hang only: every case's line has come long before.
constexpr std::chrono::seconds kHang(60);

volatile std::sig_atomic_t heard = 0;

void onStop(int signum)
{
    heard = signum;
}

} // namespace

TEST(DesktopKeeperLink, LinesCutAnywhereComeOutWholeAndInOrder)
{
    const struct {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> lines;
    } rows[] = {
        {"two in one write", {"ready\nheard\n"}, {"ready", "heard"}},
        {"one over three writes", {"prog", "ram 0 0 ", "640 480\n"}, {"program 0 0 640 480"}},
        {"the end of one with the start of the next",
         {"check\n3 the disp", "lay back\n"},
         {"check", "3 the display back"}},
        {"an empty line", {"\nready\n"}, {"", "ready"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SocketPair link;
        std::string buffer;
        std::string line;
        std::vector<std::string> read;
        for (const std::string& text : row.writes)
            link.write(text);
        link.closeWriter();
        const auto deadline = in(kHang);
        // One read more than the lines: the link's end.
        Read last = Read::Line;
        while (read.size() <= row.lines.size() && (last = readLine(link.ends[0], buffer, line, &deadline)) == Read::Line)
            read.push_back(line);
        EXPECT_EQ(read, row.lines);
        EXPECT_EQ(last, Read::Closed);
        EXPECT_EQ(buffer, "");
    }
}

// A part of a line that the link's end cuts off is no line.
TEST(DesktopKeeperLink, AnUnfinishedLineAtTheEndIsNoLine)
{
    SocketPair link;
    link.write("ready\nche");
    link.closeWriter();
    std::string buffer;
    std::string line;
    EXPECT_EQ(readLine(link.ends[0], buffer, line), Read::Line);
    EXPECT_EQ(line, "ready");
    EXPECT_EQ(readLine(link.ends[0], buffer, line), Read::Closed);
}

TEST(DesktopKeeperLink, WhatCameBeforeTheDeadlineIsReadAfterIt)
{
    SocketPair link;
    std::string buffer;
    std::string line;
    const auto passed = in(std::chrono::milliseconds(-1));
    EXPECT_EQ(readLine(link.ends[0], buffer, line, &passed), Read::Late);
    link.write("3 the display back\n");
    EXPECT_EQ(readLine(link.ends[0], buffer, line, &passed), Read::Line);
    EXPECT_EQ(line, "3 the display back");
    const auto soon = in(std::chrono::milliseconds(20));
    EXPECT_EQ(readLine(link.ends[0], buffer, line, &soon), Read::Late);
}

TEST(DesktopKeeperLink, AnAnswerLineReadsBackAsWritten)
{
    const struct {
        int outcome;
        const char* words;
    } rows[] = {
        {2, "the display set back to 1024 x 768"},
        {0, ""},
        {4, "left to another run's keeper, pid 12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.words);
        const AnswerLine answer = readAnswerLine(answerLine(row.outcome, row.words));
        EXPECT_EQ(answer.outcome, row.outcome);
        EXPECT_EQ(answer.words, row.words);
    }
}

// In a child, as the keeper has them: the stops blocked, heard only while it waits for a word.
// Each of the program's stop signals ends that wait; where stops are not heard, the wait goes on
// to the word.
TEST(DesktopKeeperLink, TheKeeperHearsEachStopWhileItWaitsAndOnlyThen)
{
    for (int signum : kStopSignals) {
        for (bool hears : {true, false}) {
            SCOPED_TRACE(std::string(sigabbrev_np(signum)) + (hears ? ", heard" : ", not heard"));
            SocketPair link;
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_TRUE(readyForAFork());
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const sigset_t stops = stopSignalSet();
                ::sigprocmask(SIG_BLOCK, &stops, nullptr);
                struct sigaction stop {};
                stop.sa_handler = &onStop;
                sigemptyset(&stop.sa_mask);
                ::sigaction(signum, &stop, nullptr);
                char go = 'g';
                if (::write(ready[1], &go, 1) != 1)
                    ::_exit(10);
                std::string buffer;
                std::string line;
                const auto deadline = in(kHang);
                const Read read = readLine(link.ends[0], buffer, line, &deadline, hears ? &heard : nullptr);
                if (hears)
                    ::_exit(read == Read::Stopped && heard == signum ? 0 : 1);
                ::_exit(read == Read::Line && line == "check" && heard == 0 ? 0 : 2);
            }
            char go = 0;
            ASSERT_EQ(::read(ready[0], &go, 1), 1);
            ::kill(child, signum);
            if (!hears)
                link.write("check\n");
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            ::close(ready[0]);
            ::close(ready[1]);
        }
    }
}
