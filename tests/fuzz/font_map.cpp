// Fuzzes the character map of the bitmap fonts: any bytes as a ".rlc" map against a font
// picture of any size and cell size, proportional or not, then the same bytes laid out as a
// line of text. No entry may point outside the picture's cells, and nothing may be read outside
// the picture or the table.
//
// Input: width (2 bytes), height (2 bytes), cell width, cell height, flags, then the map. The
// picture's pixels repeat the map bytes as grey levels, so ink comes and goes with the input.
#include "core/Array.h"
#include "core/Color.h"
#include "core/Image.h"
#include "effects/Effect13.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxSide = 512;
constexpr std::size_t kHeader = 7;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    if (size < kHeader)
        return 0;
    const int w = (data[0] | (data[1] << 8)) % (kMaxSide + 1);
    const int h = (data[2] | (data[3] << 8)) % (kMaxSide + 1);
    const int cellWidth = data[4];
    const int cellHeight = data[5];
    const bool proportional = (data[6] & 1) != 0;
    const unsigned char* map = data + kHeader;
    const int length = int(size - kHeader);

    Image picture;
    if (w > 0 && h > 0) {
        picture.allocate(w, h);
        for (int i = 0; i < w * h; ++i) {
            const std::uint32_t grey = length > 0 ? map[i % length] : 0u;
            picture.getPixels()[i] = 0xFF000000u | (grey << 16) | ((grey * 7u & 0xFFu) << 8) | (grey ^ 0x5Au);
        }
    }

    SmartPtr<Effect13> text = new Effect13(nullptr);
    SmartPtr<Effect13CharDefiner> font = new Effect13CharDefiner(nullptr, cellWidth, cellHeight);
    text->fonts.add(font);
    text->proportional = proportional;
    font->readCharacterMap(map, length, &picture, proportional, text->characters);

    check(text->characters.getSize() == Effect13::CODE_COUNT);
    const int columns = cellWidth > 0 ? w / cellWidth : 0;
    const int rows = cellHeight > 0 ? h / cellHeight : 0;
    for (const Effect13Char& entry : text->characters) {
        if (!entry.defined)
            continue;
        check(entry.font == font.get());
        check(entry.column >= 0 && entry.column < columns);
        check(entry.row >= 0 && entry.row < rows);
        check(entry.left >= 0.0f && entry.left <= 1.0f);
        check(entry.width >= 0.0f && entry.width <= 1.0f);
    }

    // The map as a line of text: every byte value but 0 (which ends a text), 255 included.
    std::string line(reinterpret_cast<const char*>(map), std::size_t(length));
    for (char& c : line)
        if (c == 0)
            c = 1;
    text->spacing = 0.0625f;
    text->clearText();
    text->drawText(0.1f, 0.2f, String(line.c_str()), Color(1, 1, 1, 1), 0.05f);
    check(font->mesh->getVertexCount() % 4 == 0);
    check(font->mesh->getVertexCount() <= 4 * length);
    return 0;
}
