#pragma once

#include <atomic>
#include <functional>
#include <string>

// The run's start and end lines: one end line a run, said by whichever thread ends the run first
// (the main thread, the stop watch's where the display does not answer, the one that met the
// display's loss); the others' ends say none. A start line is not said once another thread has
// said the end line: the end is the run's last line.
class RunLines {
public:
    // How a line is said: platform::outputUserLine by default (the log, then stdout).
    using Say = std::function<void(const char* line)>;
    explicit RunLines(Say say = {});

    // A new run in the process: no end line said yet.
    void begin();
    // Says the start line, unless the end line was said already: false then.
    bool sayStart(const std::string& line);
    // Says the end line and takes its exit status, unless another end claimed the line first:
    // false then (that end's status stands).
    bool sayEnd(const std::string& line, int status);
    // The exit status of the end said; -1 before.
    int endStatus() const { return m_endStatus.load(); }

private:
    Say m_say;
    std::atomic<int> m_endStatus{-1};
};
