// SIGINT, SIGTERM and SIGHUP as the program takes them: counted, never ending the process by
// themselves, and heard at the next check point of the thread that set the stop check, or by
// the watch thread when that thread reaches none.
#include "platform/os/StopSignals.h"

#include "tests/support/StopSignalScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iterator>
#include <thread>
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
