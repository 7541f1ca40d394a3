// Fuzzes the presentation's two text readers: the same bytes as a text-object file and as a
// timing script, with the checks of the texts against a scene's names and a font's letters.
// Every block must hold at least one entry with its current entry at 0; every event a known
// kind (an event whose word was not understood is fatal and never kept); and what is shown
// of each block's texts, at its entries' times and while they roll, must never be longer
// than the entry's own text.
#include "core/SmartPtr.h"
#include "modes/TextObjects.h"
#include "modes/TextRoll.h"
#include "modes/TimingScriptFile.h"
#include "scene/Font3D.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    if (size > (1u << 20))
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);

    SmartPtr<TextObjects> texts = new TextObjects();
    texts->readText(bytes, int(size));
    for (int b = 0; b < texts->getBlockCount(); ++b) {
        TextDescriptor& block = texts->getBlock(b);
        check(block.getEntryCount() >= 1);
        check(block.currentEntry == 0);
        for (int e = 0; e < block.getEntryCount(); ++e) {
            const TextDescriptorEntry& entry = block.getEntry(e);
            const double start = double(entry.startTime);
            const double roll = double(entry.rollDuration);
            for (double at : {start, start + 0.5 * roll, start + roll})
                check(TextRoll::shownText(block, at).getLength() == block.getEntry(block.currentEntry).text.getLength());
            block.advance(start);
        }
    }
    Array<String> objects;
    objects.add("Sign01");
    objects.add("Box01");
    texts->checkObjects(objects, "presentScene");
    texts->checkLetters([](char c) { return c == ' ' || !Font3D::glyphName(c).isEmpty(); });

    SmartPtr<TimingScriptFile> script = new TimingScriptFile();
    script->readText(bytes, int(size));
    for (int i = 0; i < script->getEventCount(); ++i) {
        const int kind = script->getEvent(i).kind;
        check(kind >= TimeStamp::CAMERA && kind <= TimeStamp::END);
    }
    return 0;
}
