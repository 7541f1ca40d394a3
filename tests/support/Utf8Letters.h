#pragma once

#include <cstddef>
#include <string>

// For tests of text cut to fit (a name's limit, a buffer, a line): a letter of each UTF-8
// length, written as its bytes, to place across the cut.
struct Utf8Letter {
    const char* name;
    const char* bytes;
    std::size_t size;
};
constexpr Utf8Letter kUtf8E = {"e acute", "\xC3\xA9", 2};
constexpr Utf8Letter kUtf8Euro = {"euro sign", "\xE2\x82\xAC", 3};
constexpr Utf8Letter kUtf8Note = {"musical note", "\xF0\x9F\x8E\xB5", 4};

// A letter placed across a cut (a limit of bytes): where it starts, counted from the cut, and
// where a cut between whole letters falls, counted the same way.
struct LetterAcrossCut {
    int from;
    Utf8Letter letter;
    int cut;
};
constexpr LetterAcrossCut kLettersAcrossACut[] = {
    {-1, kUtf8E, -1},    {-2, kUtf8Euro, -2}, {-1, kUtf8Euro, -1},
    {-3, kUtf8Note, -3}, {-2, kUtf8Note, -2}, {-1, kUtf8Note, -1},
    {-4, kUtf8Note, 0}, // it ends at the cut
    {0, kUtf8E, 0},     // it starts there
};

inline std::string describe(const LetterAcrossCut& row)
{
    return std::string(row.letter.name) + " from " + std::to_string(row.from) + " of the cut";
}

// before bytes of filler, the letter, and filler after it up to size bytes in all.
inline std::string textWithLetterAt(std::size_t before, const Utf8Letter& letter, std::size_t size, char filler = 'a')
{
    return std::string(before, filler) + letter.bytes + std::string(size - before - letter.size, filler);
}

// Whether text is UTF-8 throughout: no lead byte without all its continuation bytes, no
// continuation byte without its lead.
inline bool isWholeUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}
