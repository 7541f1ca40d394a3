#include "platform/os/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex sinkMutex;
DebugSink& currentSink()
{
    static DebugSink sink;
    return sink;
}
} // namespace

void outputDebugString(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(sinkMutex);
    DebugSink& sink = currentSink();
    if (sink)
        sink(text);
    else
        std::fputs(text, stderr);
}

DebugSink setDebugSink(DebugSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    DebugSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace platform
