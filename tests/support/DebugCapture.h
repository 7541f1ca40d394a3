#pragma once

#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"

#include <string>
#include <vector>

// Captures the debug output (joined into lines) and the message boxes for one test's lifetime.
class DebugCapture {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned type;
    };

    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Completed lines, without their line breaks.
    const std::vector<std::string>& lines() const { return m_lines; }
    // The lines among them that would reach stderr too (warnings, fatal texts), in order.
    const std::vector<std::string>& userLines() const { return m_userLines; }
    int userCount(const std::string& line) const;
    const std::vector<Box>& boxes() const { return m_boxes; }
    bool contains(const std::string& line) const;
    int count(const std::string& line) const;
    // Lines that start with prefix (a report whose end names paths of the machine).
    int countStarting(const std::string& prefix) const;
    void clear();

private:
    std::vector<std::string> m_lines;
    std::string m_partial;
    std::vector<std::string> m_userLines;
    // Whether the line being joined came through the user's channel.
    bool m_partialForUser = false;
    std::vector<Box> m_boxes;
    platform::DebugSink m_previousSink;
    platform::MessageBoxHook m_previousHook;
};
