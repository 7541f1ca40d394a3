#pragma once

// What every file-reading harness shares: a scratch folder of its own, an engine that
// writes no debug lines and shows no boxes, and a clean message queue for each input.
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The harness's scratch folder, made on first use, with a trailing "/".
inline const std::string& fuzzScratchDirectory()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        return std::string(made) + "/";
    }();
    return dir;
}

// Silences the engine once, then drops what the previous input left in the message queue.
inline void fuzzBeginInput()
{
    static bool quiet = false;
    if (!quiet) {
        quiet = true;
        platform::setDebugSink([](const char*) {});
        platform::setMessageBoxHook([](const char*, const char*, unsigned) { return platform::IDOK; });
    }
    platform::resetMessageQueue();
}

// Writes the input as a file in the scratch folder and returns its path.
inline std::string fuzzWriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzScratchDirectory() + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
