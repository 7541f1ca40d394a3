// Fuzzes the configuration reader: any bytes as demo.cfg, loaded from disk, then every key
// the program reads, through its getter.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string scratchDirectory()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz-cfg-XXXXXX";
        return std::string(::mkdtemp(pattern)) + "/";
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        ready = true;
        platform::setDebugSink([](const char*) {});
        platform::setMessageBoxHook([](const char*, const char*, unsigned) { return platform::IDOK; });
        baseDirectory = scratchDirectory().c_str();
    }
    platform::resetMessageQueue();
    std::string path = scratchDirectory() + "demo.cfg";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    demoConfig.clear();
    loadDemoConfig();
    for (const DemoConfigKey& key : demoConfigKeys) {
        demoConfig.getInt(key.name);
        demoConfig.getBool(key.name);
        demoConfig.getFloat(key.name);
        demoConfig.getString(key.name);
    }
    demoConfig.setString("loadedObject", "scene");
    return 0;
}
