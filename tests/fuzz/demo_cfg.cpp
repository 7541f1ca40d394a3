// Fuzzes the configuration reader: any bytes as demo.cfg, loaded from disk, then every key
// the program reads, through its getter, and the report of a file name a key did not give.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "tests/fuzz/FuzzSetup.h"

namespace {

// A real demo.cfg is a few kilobytes. Every unquoted value is looked up among the keys
// before it, so a huge input only makes a run slow, not more telling.
constexpr std::size_t kMaxInput = 16384;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    fuzzBeginInput();
    baseDirectory = fuzzScratchDirectory().c_str();
    fuzzWriteInput("demo.cfg", data, size);
    demoConfig.clear();
    demoConfig.takeElsewhere("loadedObject", "the command line's scene x.wrl");
    loadDemoConfig();
    for (const DemoConfigKey& key : demoConfigKeys) {
        demoConfig.getInt(key.name);
        demoConfig.getBool(key.name);
        demoConfig.getFloat(key.name);
        demoConfig.getString(key.name);
    }
    // A file name the keys did not give, as a loader reports it.
    for (const char* extension : {"jpg", "wrl", "ogg", "dmo", "pkd"})
        (void)fileNotFoundText("", makePath("", extension, "textures"), "textures");
    demoConfig.setString("loadedObject", "scene");
    return 0;
}
