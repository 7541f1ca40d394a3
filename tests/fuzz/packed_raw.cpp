// Fuzzes the packed-file reader on raw bytes: anything on disk as a ".qvn" file, so the
// zlib stream itself is what varies (damaged, truncated, oversized). The records inside
// are the business of fuzz_packed_file, which packs its input first.
#include "core/wFile.h"
#include "tests/fuzz/FuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    const std::string path = fuzzWriteInput("input.qvn", data, size);
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return 0;
    // Whatever inflated is read to its end.
    unsigned char block[256];
    while (file.bytesLeft() > 0) {
        const unsigned n = file.bytesLeft() < sizeof(block) ? file.bytesLeft() : unsigned(sizeof(block));
        file.read(block, n);
    }
    return 0;
}
