#pragma once

// What every file-reading harness shares: a scratch folder of its own, an engine that
// writes no debug lines and shows no boxes, and a clean message queue for each input.
#include "core/Compression.h"
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

// The harness's scratch folder, made on first use, with a trailing "/"; removed when the
// fuzzer exits.
inline const std::string& fuzzScratchDirectory()
{
    // The exit handler runs after the string below is gone: it keeps its own copy.
    static char made[] = "/tmp/fuzz-XXXXXX";
    static const std::string dir = [] {
        if (!::mkdtemp(made))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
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
        platform::setDebugSink([](const char*, platform::TextKind) {});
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

// Writes the input packed, as one zlib stream the way the engine packs files, so the fuzzer
// spends its time on the records inside rather than on the stream. Input beyond the packed-
// file limit is not written; returns the path, or "" then.
inline std::string fuzzWritePacked(const char* name, const std::uint8_t* data, std::size_t size)
{
    if (size > MAX_DECOMPRESSED_FILE)
        return std::string();
    unsigned length = MAX_DECOMPRESSED_FILE;
    if (!compressMemory(data, static_cast<unsigned>(size), compressionScratch(), length))
        return std::string();
    return fuzzWriteInput(name, compressionScratch(), length);
}

// Runs a block in another working directory and always comes back to the one the fuzzer
// was started in: corpus and artifact paths given relative to it must keep working.
class FuzzWorkingDirectory {
public:
    explicit FuzzWorkingDirectory(const std::string& path)
    {
        previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (previous < 0 || ::chdir(path.c_str()) != 0)
            std::abort();
    }
    ~FuzzWorkingDirectory()
    {
        if (::fchdir(previous) != 0)
            std::abort();
        ::close(previous);
    }
    FuzzWorkingDirectory(const FuzzWorkingDirectory&) = delete;
    FuzzWorkingDirectory& operator=(const FuzzWorkingDirectory&) = delete;

private:
    int previous = -1;
};
