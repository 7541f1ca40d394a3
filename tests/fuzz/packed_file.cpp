// Fuzzes what is read from inside packed files. The input is the inflated content: the
// harness packs it itself, so every input reaches the readers instead of stopping at the
// zlib stream. The first byte chooses the reader: 0 a recorded performance (".dmo"),
// anything else the records scene caches start with (".qvn": names, counts, arrays).
#include "app/DemoFile.h"
#include "core/Array.h"
#include "core/String.h"
#include "core/wFile.h"
#include "tests/fuzz/FuzzSetup.h"

namespace {

void readDemo(wFile& file)
{
    DemoFile demo;
    demo.import(&file);
    // What replay looks at: every message's fields, in order.
    float last = 0.0f;
    int notes = 0;
    for (int i = 0; i < demo.getMessageCount(); ++i) {
        const DemoFileMessage& message = demo.getMessage(i);
        notes += message.type == DemoFileMessage::Note ? 1 : 0;
        last = message.time > last ? message.time : last;
    }
    volatile float keep = last + float(notes);
    (void)keep;
}

void readRecords(wFile& file)
{
    while (file.bytesLeft() > 0 && !file.isDamaged()) {
        String name;
        name.import(&file);
        Array<float> values;
        values.import(&file);
        std::uint8_t byte = 0;
        file.read(&byte, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    if (size == 0)
        return 0;
    const bool demo = data[0] == 0;
    const std::string path = fuzzWritePacked(demo ? "input.dmo" : "input.qvn", data + 1, size - 1);
    if (path.empty())
        return 0;
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return 0;
    if (demo)
        readDemo(file);
    else
        readRecords(file);
    return 0;
}
