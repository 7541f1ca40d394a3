// Fuzzes the packed-file reader: any bytes on disk as a ".qvn" file, opened through wFile
// and read with the records that scene caches use.
#include "core/Array.h"
#include "core/String.h"
#include "core/wFile.h"
#include "tests/fuzz/FuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    const std::string path = fuzzWriteInput("input.qvn", data, size);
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
