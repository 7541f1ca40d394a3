// Fuzzes the container reader: the inflated content of a ".pkd" file (the bytes are packed
// here, so the fuzzer spends its time on the records, not on the zlib stream), then lookups
// and an extraction into a scratch directory.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wContainer.h"
#include "tests/fuzz/FuzzSetup.h"

#include <filesystem>

namespace {

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::filesystem::create_directories(fuzzScratchDirectory() + "out");
    baseDirectory = fuzzScratchDirectory().c_str();
    const char config[] = "useContainer true extractContainer false";
    demoConfig.parseText(config, sizeof(config) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    setUp();
    const std::string dir = fuzzScratchDirectory();
    if (fuzzWritePacked("fuzz.pkd", data, size).empty())
        return 0;
    demoContainer.clear();
    demoContainer.init("fuzz", false);
    for (int i = 0; i < demoContainer.getEntryCount() && i < 4; ++i)
        demoContainer.findEntry(baseDirectory + demoContainer.getEntry(i).getName());
    // Extraction writes below the working directory; never outside the scratch folder.
    if (demoContainer.getEntryCount() > 0 && demoContainer.getEntryCount() < 8) {
        {
            FuzzWorkingDirectory inside(dir + "out");
            demoContainer.extractContainer();
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir + "out", ignored);
        std::filesystem::create_directories(dir + "out", ignored);
    }
    return 0;
}
