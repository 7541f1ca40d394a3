// Whether a keeper named in the display's shared note still runs, on real processes: its
// machine, its process and that process's start must all be its own, and a keeper that ended
// has ended whether or not its parent has reaped it.
#include "platform/win/KeeperIdentity.h"
#include "tests/win/PausedChild.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using platform::desktopkeeper::KeeperId;
using platform::desktopkeeper::keeperOfProcess;
using platform::desktopkeeper::stillRunning;
using platform::desktopkeeper::thisKeeper;

namespace {

// The state /proc gives the process ("S", "Z"...); "" when there is no such process.
std::string processState(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? "" : stat.substr(name + 2, 1);
}

KeeperId changed(KeeperId keeper, void (*change)(KeeperId&))
{
    change(keeper);
    return keeper;
}

// Far past any process id the kernel gives (its largest pid_max is 4194304).
constexpr long kNoSuchProcess = 4194304;

} // namespace

// A keeper runs where its machine, its process id and that process's start are all its own: a
// live process whose id was given to it after the keeper's (another start), or a keeper of
// another machine named by an id that runs here, is passed over.
TEST(KeeperIdentity, OnlyAProcessOfThisMachineWithItsOwnStartRuns)
{
    PausedChild child;
    ASSERT_GT(child.pid(), 0);
    const KeeperId self = thisKeeper();
    const KeeperId live = keeperOfProcess(child.pid());
    ASSERT_NE(self.started, 0u);
    ASSERT_NE(live.started, 0u);
    ASSERT_EQ(live.host, self.host);
    const struct {
        const char* what;
        KeeperId keeper;
        bool runs;
    } rows[] = {
        {"this process", self, true},
        {"a live child", live, true},
        {"this process's id, another start", changed(self, [](KeeperId& k) { k.started += 1; }), false},
        {"a live child's id, an earlier start", changed(live, [](KeeperId& k) { k.started -= 1; }), false},
        {"a live child's id, a later start", changed(live, [](KeeperId& k) { k.started += 100; }), false},
        {"a live child's id and start, another machine", changed(live, [](KeeperId& k) { k.host += "-elsewhere"; }),
         false},
        {"this process's id and start, another machine", changed(self, [](KeeperId& k) { k.host = "elsewhere"; }),
         false},
        {"no process id", changed(self, [](KeeperId& k) { k.pid = 0; }), false},
        {"an id no process has, noted as such", keeperOfProcess(kNoSuchProcess), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(stillRunning(row.keeper), row.runs)
            << row.keeper.host << ' ' << row.keeper.pid << ' ' << row.keeper.started;
    }
}

// A keeper killed alone stays a zombie until its program reaps it: it has ended all the same,
// and so it has once reaped.
TEST(KeeperIdentity, AKeeperThatEndedHasEndedWhetherOrNotItWasReaped)
{
    PausedChild child;
    ASSERT_GT(child.pid(), 0);
    const KeeperId keeper = keeperOfProcess(child.pid());
    ASSERT_TRUE(stillRunning(keeper));
    child.killUnreaped();
    ASSERT_EQ(processState(child.pid()), "Z");
    EXPECT_FALSE(stillRunning(keeper)) << "a zombie";
    EXPECT_EQ(keeperOfProcess(child.pid()).started, 0u) << "a zombie noted as a keeper";
    child.end();
    EXPECT_FALSE(stillRunning(keeper)) << "reaped";
}
