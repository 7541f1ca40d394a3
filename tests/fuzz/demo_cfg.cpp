// Fuzzes the configuration reader: any bytes as demo.cfg, loaded from disk, then every key
// the program reads, through its getter.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "tests/fuzz/FuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    baseDirectory = fuzzScratchDirectory().c_str();
    fuzzWriteInput("demo.cfg", data, size);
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
