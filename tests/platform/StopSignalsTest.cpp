// SIGINT, SIGTERM and SIGHUP as the program takes them: counted, never ending the process by
// themselves, and heard at the next check point of the thread that set the stop check, or by
// the watch thread when that thread reaches none; in the show and at the end, the watch's
// bound on the waits on the display; and the run ended at once on the thread that asks.
#include "platform/os/StopSignals.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/StopSignalScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<int> stopChecksRun{0};
std::atomic<pid_t> stopCheckThread{0};

void countStopCheck()
{
    stopCheckThread.store(::gettid());
    ++stopChecksRun;
}

// A grace no test waits out: only check points run the check.
constexpr double kNoWatch = 3600.0;

} // namespace

TEST(StopSignals, EachSignalIsCountedAndHeardAtTheNextCheckPointOfTheSettingThread)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        StopSignalScope scope;
        stopChecksRun = 0;
        platform::setStopCheck(&countStopCheck, kNoWatch);
        platform::checkForStop();
        EXPECT_EQ(stopChecksRun, 0) << "no stop has come";
        // The process goes on: the signal is only counted.
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(platform::stopSignalCount(), 1u);
        std::thread([] { platform::checkForStop(); }).join();
        EXPECT_EQ(stopChecksRun, 0) << "another thread's check point ran the check";
        platform::checkForStop();
        EXPECT_EQ(stopChecksRun, 1);
        EXPECT_EQ(stopCheckThread, ::gettid());
        platform::setStopCheck(nullptr);
        platform::checkForStop();
        EXPECT_EQ(stopChecksRun, 1) << "the span is over";
    }
}

// A stretch without check points (a driver's work, one large allocation): the watch runs the
// check on its own thread.
TEST(StopSignals, TheWatchRunsTheCheckWhenTheSettingThreadReachesNoCheckPoint)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, 0.0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // Only a guard against a hang.
    const auto started = std::chrono::steady_clock::now();
    while (stopChecksRun == 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(stopChecksRun, 1);
    EXPECT_NE(stopCheckThread, ::gettid());
}

// A stop that came before the span began is heard as soon as it begins.
TEST(StopSignals, AStopBeforeTheSpanIsHeardAtItsFirstCheckPoint)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    ASSERT_EQ(std::raise(SIGINT), 0);
    platform::setStopCheck(&countStopCheck, kNoWatch);
    platform::checkForStop();
    EXPECT_EQ(stopChecksRun, 1);
}

namespace {

// The watch thread's own sleeps as the check ran on it.
std::atomic<long> watchSleepsAtCheck{0};

void countStopCheckOnTheWatch()
{
    watchSleepsAtCheck.store(voluntarySleeps(::gettid()));
    countStopCheck();
}

// Only a guard against a hang: the checks run within milliseconds.
bool waitForStopChecks(int count)
{
    const auto started = std::chrono::steady_clock::now();
    while (stopChecksRun < count && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return stopChecksRun >= count;
}

} // namespace

// A stop that came before the span began wakes its watch too, for a setting thread that
// reaches no check point at all (the device being made): whether the signal's wake-up still
// waits, or the watch of an earlier span took it and that span ended before it ended the run.
TEST(StopSignals, AStopBeforeTheSpanWakesItsWatch)
{
    for (bool takenByAnEarlierWatch : {false, true}) {
        SCOPED_TRACE(takenByAnEarlierWatch ? "its wake-up taken by an earlier watch" : "its wake-up waiting");
        StopSignalScope scope;
        if (takenByAnEarlierWatch) {
            stopChecksRun = 0;
            platform::setStopCheck(&countStopCheckOnTheWatch, 0.0);
            ASSERT_EQ(std::raise(SIGTERM), 0);
            ASSERT_TRUE(waitForStopChecks(1));
            // The check did not end the run; the watch is asleep again, every wake-up taken.
            const pid_t watch = stopCheckThread;
            const auto started = std::chrono::steady_clock::now();
            while (voluntarySleeps(watch) <= watchSleepsAtCheck &&
                   std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GT(voluntarySleeps(watch), watchSleepsAtCheck);
            platform::setStopCheck(nullptr);
        } else {
            ASSERT_EQ(std::raise(SIGTERM), 0);
        }
        stopChecksRun = 0;
        platform::setStopCheck(&countStopCheck, 0.0);
        EXPECT_TRUE(waitForStopChecks(1)) << "the watch never heard the stop";
        EXPECT_NE(stopCheckThread, ::gettid());
        platform::setStopCheck(nullptr);
    }
}

// A check point inside a stop hold (a save under way on this thread) leaves the check for the
// first check point after it.
TEST(StopSignals, ACheckPointInsideAHoldLeavesTheCheckForAfterIt)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, kNoWatch);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    platform::beginStopHold();
    platform::beginStopHold();
    platform::checkForStop();
    platform::endStopHold();
    platform::checkForStop();
    EXPECT_EQ(stopChecksRun, 0);
    platform::endStopHold();
    platform::checkForStop();
    EXPECT_EQ(stopChecksRun, 1);
}

// A stop of another kind (a key, the window closed) is the caller's to see: runStopCheck runs
// the check without a signal, on the setting thread only.
TEST(StopSignals, RunStopCheckRunsTheCheckWithoutASignal)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::runStopCheck();
    EXPECT_EQ(stopChecksRun, 0) << "no check set";
    platform::setStopCheck(&countStopCheck, kNoWatch);
    std::thread([] { platform::runStopCheck(); }).join();
    EXPECT_EQ(stopChecksRun, 0);
    platform::runStopCheck();
    EXPECT_EQ(stopChecksRun, 1);
    EXPECT_EQ(platform::stopSignalCount(), 0u);
}

// A signal the program was started with ignored (nohup, a script's `./demo &`) stays ignored:
// the installation leaves it so, and it is neither counted nor heard. The others are taken.
TEST(StopSignals, ASignalIgnoredAtTheInstallationStaysIgnored)
{
    for (int ignored : platform::kStopSignals) {
        SCOPED_TRACE(ignored);
        struct sigaction before[std::size(platform::kStopSignals)] {};
        for (std::size_t i = 0; i < std::size(platform::kStopSignals); ++i) {
            ::sigaction(platform::kStopSignals[i], nullptr, &before[i]);
            std::signal(platform::kStopSignals[i], platform::kStopSignals[i] == ignored ? SIG_IGN : SIG_DFL);
        }
        platform::forgetStopSignals();
        platform::installStopSignals();
        ASSERT_EQ(std::raise(ignored), 0);
        EXPECT_EQ(platform::stopSignalCount(), 0u);
        struct sigaction now {};
        ::sigaction(ignored, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        for (int taken : platform::kStopSignals) {
            if (taken == ignored)
                continue;
            ::sigaction(taken, nullptr, &now);
            EXPECT_NE(now.sa_handler, SIG_DFL) << taken << " was not taken";
            EXPECT_NE(now.sa_handler, SIG_IGN) << taken << " was not taken";
        }
        for (std::size_t i = 0; i < std::size(platform::kStopSignals); ++i)
            ::sigaction(platform::kStopSignals[i], &before[i], nullptr);
        platform::forgetStopSignals();
    }
}

namespace {

// The watch has looked at the setting thread this many times more: what it would cut, it
// would have cut by then.
bool watchLooksMore(unsigned more)
{
    const unsigned from = platform::stopWatchLooks();
    return untilOrAMinute([&] { return platform::stopWatchLooks() >= from + more; });
}

// A display bound any wait has reached at once.
constexpr double kAtOnce = 0.0;

} // namespace

// In the show the frame loop carries out a stop itself: check points pass it, and the watch
// ends the run only where the setting thread waits on the display past the bound, once for
// each such wait, never while it does its own work.
TEST(StopSignals, InTheShowTheWatchCutsOnlyAWaitOnTheDisplay)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, kNoWatch, kAtOnce);
    platform::setStopPhase(platform::StopPhase::OwnStop);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    platform::checkForStop();
    platform::runStopCheck();
    ASSERT_TRUE(watchLooksMore(20));
    EXPECT_EQ(stopChecksRun, 0) << "the stop was taken from the frame loop's own work";

    platform::beginDisplayWait();
    platform::beginDisplayWait();
    ASSERT_TRUE(untilOrAMinute([] { return stopChecksRun > 0; }));
    EXPECT_NE(stopCheckThread, ::gettid());
    ASSERT_TRUE(watchLooksMore(20));
    EXPECT_EQ(stopChecksRun, 1) << "one wait was cut twice";
    platform::endDisplayWait();
    platform::endDisplayWait();
    platform::beginDisplayWait();
    EXPECT_TRUE(untilOrAMinute([] { return stopChecksRun > 1; })) << "the next wait was not cut";
    platform::endDisplayWait();
}

// Without a stop the show's waits on the display are the display's business; once the end is
// under way (whatever ended the run: a key, the run's own end) the watch bounds them all the
// same.
TEST(StopSignals, AtTheEndTheWatchCutsAWaitOnTheDisplayWithoutAStop)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, kNoWatch, kAtOnce);
    platform::setStopPhase(platform::StopPhase::OwnStop);
    platform::beginDisplayWait();
    platform::setStopPhase(platform::StopPhase::Ending);
    EXPECT_TRUE(untilOrAMinute([] { return stopChecksRun > 0; }));
    EXPECT_NE(stopCheckThread, ::gettid());
    platform::endDisplayWait();

    // The end's own work (its last frames, its files) is never cut.
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, kNoWatch, kAtOnce);
    platform::setStopPhase(platform::StopPhase::Ending);
    ASSERT_TRUE(watchLooksMore(20));
    EXPECT_EQ(stopChecksRun, 0);
}

// A wait shorter than the bound is the display answering slowly, not a display that does not
// answer.
TEST(StopSignals, AWaitWithinTheBoundIsNotCut)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::setStopCheck(&countStopCheck, kNoWatch, 3600.0);
    platform::setStopPhase(platform::StopPhase::Ending);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    platform::beginDisplayWait();
    ASSERT_TRUE(watchLooksMore(20));
    EXPECT_EQ(stopChecksRun, 0);
    EXPECT_FALSE(platform::isStuckOnTheDisplay());
    platform::endDisplayWait();

    platform::setStopCheck(&countStopCheck, kNoWatch, kAtOnce);
    EXPECT_FALSE(platform::isStuckOnTheDisplay()) << "outside a wait";
    platform::beginDisplayWait();
    EXPECT_TRUE(platform::isStuckOnTheDisplay());
    platform::endDisplayWait();
}

namespace {

std::atomic<int> nestedEnds{0};

void endAgainInsideTheCheck()
{
    countStopCheck();
    if (nestedEnds.fetch_add(1) == 0)
        platform::endTheRunHere();
}

} // namespace

// The display's loss ends the run on the thread that met it, in every phase, with no stop
// signal; met again inside that end on the same thread (its own last calls), the check runs
// again there rather than waiting for itself.
TEST(StopSignals, EndTheRunHereRunsTheCheckOnThisThreadInEveryPhase)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    platform::endTheRunHere();
    EXPECT_EQ(stopChecksRun, 0) << "no check set";
    for (platform::StopPhase phase :
         {platform::StopPhase::CheckPoints, platform::StopPhase::OwnStop, platform::StopPhase::Ending}) {
        stopChecksRun = 0;
        platform::setStopCheck(&countStopCheck, kNoWatch, 3600.0);
        platform::setStopPhase(phase);
        std::thread([] { platform::endTheRunHere(); }).join();
        EXPECT_EQ(stopChecksRun, 1);
        EXPECT_NE(stopCheckThread, ::gettid());
    }
    // The span ended first, its watch with it: the child is forked from a process of one thread.
    platform::setStopCheck(nullptr);
    // In a child process: an end that waited for itself would leave the child hanging.
    EXPECT_EQ(runInChild([] {
                  stopChecksRun = 0;
                  nestedEnds = 0;
                  platform::setStopCheck(&endAgainInsideTheCheck, kNoWatch, 3600.0);
                  platform::endTheRunHere();
                  return stopChecksRun == 2 && stopCheckThread == ::gettid() ? 0 : 2;
              }),
              0);
}

// The program leaves its check set to the process's end: its exit tears down no watch thread
// (a joinable thread destroyed there ends the process by SIGABRT), in any phase.
TEST(StopSignals, ASpanLeftSetEndsWithTheProcessByItsOwnStatus)
{
    for (platform::StopPhase phase : {platform::StopPhase::CheckPoints, platform::StopPhase::Ending}) {
        EXPECT_EQ(runInChild([phase]() -> int {
                      platform::setStopCheck(&countStopCheck);
                      platform::setStopPhase(phase);
                      std::exit(3);
                  }),
                  3);
    }
}

namespace {

std::atomic<pid_t> enderThread{0};

} // namespace

// The display's loss met on a thread inside a save of its own, while another thread's end
// waits for that save: the save is given up, whole, and the run still ends (in a child
// process: two ends waiting for each other would leave the child hanging).
TEST(StopSignals, EndTheRunHereInsideASaveLetsAnEndUnderWayGoOn)
{
    EXPECT_EQ(runInChild([] {
                  StopSignalScope scope;
                  stopChecksRun = 0;
                  platform::setStopCheck(&countStopCheck, kNoWatch, 3600.0);
                  platform::beginStopHold();
                  std::thread other([] {
                      enderThread = ::gettid();
                      platform::endTheRunHere();
                  });
                  // The other end waits for this thread's save: asleep on it.
                  while (enderThread == 0 || voluntarySleeps(enderThread) < 1)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  platform::endTheRunHere();
                  other.join();
                  platform::endStopHold();
                  return stopChecksRun == 2 ? 0 : 2;
              }),
              0);
}

namespace {

std::atomic<pid_t> settingThread{0};
std::atomic<bool> ranOnTheWatch{false};

// The setting thread's end, stuck on the display in its last calls until the watch runs it too.
void stuckInItsLastCalls()
{
    countStopCheck();
    if (::gettid() != settingThread) {
        ranOnTheWatch = true;
        return;
    }
    platform::beginDisplayWait();
    untilOrAMinute([] { return ranOnTheWatch.load(); });
    platform::endDisplayWait();
}

} // namespace

// A stop heard at a check point while the program starts: its end (the desktop given back on
// the main thread) may wait on a display that does not answer; past the bound the watch runs
// the check again on its own thread, which the program's check bears (its line said once).
TEST(StopSignals, ACheckStuckOnTheDisplayIsRunAgainByTheWatch)
{
    StopSignalScope scope;
    stopChecksRun = 0;
    ranOnTheWatch = false;
    settingThread = ::gettid();
    platform::setStopCheck(&stuckInItsLastCalls, kNoWatch, kAtOnce);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    platform::checkForStop();
    EXPECT_TRUE(ranOnTheWatch) << "the end stuck on the display was left to wait";
    EXPECT_EQ(stopChecksRun, 2);
}

namespace {

// The state /proc shows for a process's first thread ('S': asleep in a call); 0 when unread.
char threadState(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// A child stopped inside a display wait for longer than the bound, then sent SIGTERM and
// SIGCONT together (as a shell's `kill %1` does to a stopped job); keepWaiting: the wait goes on
// after the process resumed, as on a display that does not answer. The child's status: 0 when
// the watch cut the wait exactly when it should have (never for the stopped time alone; once
// for a wait that then outlasts the bound of the process's own running time).
//
// The stop comes once the child sleeps in a call, as a program's wait on its display is one:
// there the handlers run as the signals come, under ThreadSanitizer too, which holds a signal
// that finds a thread between calls until that thread's next call (the watch, woken by
// SIGTERM's handler, could then look twice before SIGCONT's had run).
int pausedInADisplayWait(bool keepWaiting)
{
    // The child's pid to the stopper; a byte back once the signals are sent.
    int ready[2];
    int resumed[2];
    if (::pipe(ready) != 0)
        return -1;
    if (::pipe(resumed) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return -1;
    }
    // The stopper is a process of its own, not a thread: the child is forked from a process of
    // one thread, which is all ThreadSanitizer follows into a child.
    const pid_t stopper = readyForAFork() ? ::fork() : -1;
    if (stopper == 0) {
        ::close(ready[1]);
        ::close(resumed[0]);
        pid_t child = 0;
        if (::read(ready[0], &child, sizeof child) != sizeof child)
            ::_exit(0);
        untilOrAMinute([child] { return threadState(child) == 'S'; });
        ::kill(child, SIGSTOP);
        // Well past the bound, the process stopped all along.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::kill(child, SIGTERM);
        ::kill(child, SIGCONT);
        const char byte = 1;
        ::_exit(::write(resumed[1], &byte, 1) == 1 ? 0 : 1);
    }
    ::close(ready[0]);
    ::close(resumed[1]);
    int status = -1;
    if (stopper > 0)
        status = runInChild([&]() -> int {
            StopSignalScope scope;
            stopChecksRun = 0;
            platform::setStopCheck(&countStopCheck, kNoWatch, 2.0);
            platform::setStopPhase(platform::StopPhase::OwnStop);
            platform::beginDisplayWait();
            const pid_t self = ::getpid();
            if (::write(ready[1], &self, sizeof self) != sizeof self)
                return 3;
            // Until the signals' handlers cut the call short, or the stopper says they came.
            pollfd answer{resumed[0], POLLIN, 0};
            ::poll(&answer, 1, 60 * 1000);
            // The frame loop's own stop, heard once the process runs again.
            if (!untilOrAMinute([] { return platform::stopSignalCount() > 0; }))
                return 4;
            if (keepWaiting) {
                const bool cut = untilOrAMinute([] { return stopChecksRun > 0; });
                platform::endDisplayWait();
                return cut && stopChecksRun == 1 ? 0 : 2;
            }
            // A present that takes a while yet (many of the watch's looks, far within the bound).
            const bool looked = watchLooksMore(20);
            platform::endDisplayWait();
            if (!looked)
                return 5;
            return stopChecksRun == 0 ? 0 : 2;
        });
    // A child that never wrote leaves the stopper reading: the end of the pipe ends it.
    ::close(ready[1]);
    if (stopper > 0)
        ::waitpid(stopper, nullptr, 0);
    ::close(resumed[0]);
    return status;
}

} // namespace

// Time the process spent stopped (Ctrl-Z, SIGSTOP) is not the display's: a wait the stop came
// into is not cut for it, and the run ends the ordinary way; the bound still holds for the
// process's own running time after it.
TEST(StopSignals, TimeStoppedDoesNotCountAgainstTheDisplay)
{
    EXPECT_EQ(pausedInADisplayWait(false), 0) << "the stopped time was taken for a display that did not answer";
    EXPECT_EQ(pausedInADisplayWait(true), 0) << "a wait past the bound after the resumption was not cut once";
}
