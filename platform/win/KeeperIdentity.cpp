#include "platform/win/KeeperIdentity.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {
namespace desktopkeeper {

namespace {

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "unknown";
    return name;
}

// When the process pid started (in clock ticks since the machine's start); 0: no such process,
// or one that has ended and waits only to be reaped (a zombie, or dead on its way out).
unsigned long long processStart(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return 0;
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return 0;
    // The fields after the name begin with the third (the state); the start is the 22nd.
    std::istringstream fields(stat.substr(name + 1));
    std::string state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X" || state == "x")
        return 0;
    std::string field;
    for (int i = 4; i < 22; ++i)
        fields >> field;
    unsigned long long started = 0;
    fields >> started;
    return started;
}

} // namespace

KeeperId thisKeeper()
{
    return keeperOfProcess(static_cast<long>(::getpid()));
}

KeeperId keeperOfProcess(long pid)
{
    KeeperId keeper;
    keeper.host = hostName();
    keeper.pid = pid;
    keeper.started = processStart(pid);
    return keeper;
}

bool stillRunning(const KeeperId& keeper)
{
    static const std::string host = hostName();
    return keeper.host == host && keeper.pid > 0 && keeper.started != 0 && processStart(keeper.pid) == keeper.started;
}

} // namespace desktopkeeper
} // namespace platform
