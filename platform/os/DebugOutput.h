#pragma once

#include <functional>

namespace platform {

// The debugger output: every text goes to one sink, stderr by default.
// Tests swap the sink to capture exact lines.
using DebugSink = std::function<void(const char* text)>;

void outputDebugString(const char* text);

// Installs a sink (an empty one restores stderr) and returns the previous one.
DebugSink setDebugSink(DebugSink sink);

} // namespace platform
