#include "app/RunLines.h"

#include "platform/os/DebugOutput.h"

#include <utility>

RunLines::RunLines(Say say) : m_say(say ? std::move(say) : Say(&platform::outputUserLine)) {}

void RunLines::begin()
{
    m_endStatus = -1;
}

bool RunLines::sayStart(const std::string& line)
{
    if (m_endStatus.load() >= 0)
        return false;
    m_say(line.c_str());
    return true;
}

bool RunLines::sayEnd(const std::string& line, int status)
{
    // The claim and the status in one step: of two ends at once, one says its line.
    int none = -1;
    if (!m_endStatus.compare_exchange_strong(none, status))
        return false;
    m_say(line.c_str());
    return true;
}
