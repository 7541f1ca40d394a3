#include "tests/support/ChildProcess.h"

#include "platform/os/TerminalQueue.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The sanitizer's own thread (ThreadSanitizer's, started with the first thread of the
// program's): not one of the program's, and no hindrance to a fork. It alone blocks every
// signal, the faults too, which no thread of ours could take then.
bool theSanitizersOwn(const std::string& task)
{
    std::ifstream status("/proc/self/task/" + task + "/status");
    const std::string key = "SigBlk:";
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) {
            const unsigned long long blocked = std::stoull(line.substr(key.size()), nullptr, 16);
            for (int signal = 1; signal <= 30; ++signal)
                if (signal != SIGKILL && signal != SIGSTOP && !(blocked & (1ull << (signal - 1))))
                    return false;
            return true;
        }
    return false;
}

} // namespace

std::vector<std::string> otherThreads()
{
    std::vector<std::string> names;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return names;
    const std::string self = std::to_string(::gettid());
    while (const dirent* task = ::readdir(tasks)) {
        const std::string id = task->d_name;
        if (id == "." || id == ".." || id == self || (kUnderThreadSanitizer && theSanitizersOwn(id)))
            continue;
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    ::closedir(tasks);
    return names;
}

bool readyForAFork()
{
    std::fflush(nullptr);
    // No text of the parent's is left queued at the fork. The minutes only guard
    // against a hang (a terminal that takes nothing, a thread that never ends); elsewhere than
    // under ThreadSanitizer a child runs all the same with threads left in its parent.
    const bool settled = platform::settleTerminalWriters(60.0);
    if (!kUnderThreadSanitizer)
        return true;
    if (!settled) {
        ADD_FAILURE() << "the terminal took nothing for a minute: its writers would be left in the fork";
        return false;
    }
    // A detached thread that has returned is gone within milliseconds.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> left = otherThreads();
    while (!left.empty() && std::chrono::steady_clock::now() - started < std::chrono::minutes(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = otherThreads();
    }
    if (left.empty())
        return true;
    std::string names;
    for (const std::string& name : left)
        names += " '" + name + "'";
    ADD_FAILURE() << "a fork with other threads left, which ThreadSanitizer cannot follow:" << names;
    return false;
}

int runInChild(const std::function<int()>& work, std::chrono::seconds limit)
{
    if (!readyForAFork())
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    if (child < 0)
        return -1;
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - started > limit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end within " << limit.count() << " s";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
