// Fuzzes the packed-file reader: any bytes on disk as a ".qvn" file, opened through wFile
// and read with the records that scene caches use.
#include "core/Array.h"
#include "core/String.h"
#include "core/wFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath(const char* name)
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz-files-XXXXXX";
        return std::string(::mkdtemp(pattern)) + "/";
    }();
    return dir + name;
}

void quiet()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::setDebugSink([](const char*) {});
    platform::setMessageBoxHook([](const char*, const char*, unsigned) { return platform::IDOK; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quiet();
    platform::resetMessageQueue();
    std::string path = scratchPath("input.qvn");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return 0;
    // What a scene cache starts with: names, counts and arrays of plain values.
    while (file.bytesLeft() > 0 && !file.isDamaged()) {
        String name;
        name.import(&file);
        Array<float> values;
        values.import(&file);
        std::uint8_t byte = 0;
        file.read(&byte, 1);
    }
    return 0;
}
