/*
 * Replaces the platform's debug sink and message-box hook for the object's lifetime and restores
 * the previous ones in the destructor. The sink joins text fragments into lines at each line
 * break; text after the last break stays pending and is not yet in lines(). Every message box is
 * recorded and answered IDOK, so nothing waits on it.
 */
#include "tests/support/DebugCapture.h"

#include <algorithm>

DebugCapture::DebugCapture()
{
    m_previousSink = platform::setDebugSink([this](const char* text, platform::TextKind kind) {
        const bool forUser = kind == platform::TextKind::User;
        for (const char* c = text; *c; ++c) {
            if (*c == '\n') {
                // A line is the user's when any of its fragments was, or when it is empty and the
                // break itself came as user text: debug "a" then user "b" plus a break gives the
                // user line "ab".
                if (m_partialForUser || (m_partial.empty() && forUser))
                    m_userLines.push_back(m_partial);
                m_lines.push_back(m_partial);
                m_partial.clear();
                m_partialForUser = false;
            } else {
                m_partial += *c;
                m_partialForUser = m_partialForUser || forUser;
            }
        }
    });
    m_previousHook = platform::setMessageBoxHook([this](const char* text, const char* caption, unsigned type) {
        m_boxes.push_back(Box{text, caption, type});
        return platform::IDOK;
    });
}

DebugCapture::~DebugCapture()
{
    platform::setDebugSink(std::move(m_previousSink));
    platform::setMessageBoxHook(std::move(m_previousHook));
}

bool DebugCapture::contains(const std::string& line) const
{
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

int DebugCapture::count(const std::string& line) const
{
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

int DebugCapture::countStarting(const std::string& prefix) const
{
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&prefix](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

int DebugCapture::userCount(const std::string& line) const
{
    return static_cast<int>(std::count(m_userLines.begin(), m_userLines.end(), line));
}

void DebugCapture::clear()
{
    m_lines.clear();
    m_partial.clear();
    m_userLines.clear();
    m_partialForUser = false;
    m_boxes.clear();
}
