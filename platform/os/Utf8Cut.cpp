#include "platform/os/Utf8Cut.h"

namespace platform {

namespace {

bool continuesLetter(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The bytes of the letter that c starts; 0 for a byte that starts none.
std::size_t letterLength(unsigned char c)
{
    return c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
}

// The first byte of the letter that byte at continues, or at itself where it starts one (or
// the text is no UTF-8 there). A letter has three continuation bytes at most, so the walk back
// ends after three: a long run of them (Latin-1 text) costs no more.
std::size_t letterStart(const unsigned char* text, std::size_t size, std::size_t at)
{
    if (at >= size || !continuesLetter(text[at]))
        return at;
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const unsigned char c = text[at - back];
        if (!continuesLetter(c))
            return letterLength(c) > back ? at - back : at;
    }
    return at;
}

} // namespace

std::size_t utf8CutBefore(const char* text, std::size_t size, std::size_t at)
{
    if (at > size)
        at = size;
    return letterStart(reinterpret_cast<const unsigned char*>(text), size, at);
}

std::size_t utf8CutAfter(const char* text, std::size_t size, std::size_t at)
{
    if (at > size)
        at = size;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t start = letterStart(bytes, size, at);
    if (start == at)
        return at;
    const std::size_t end = start + letterLength(bytes[start]);
    return end < size ? end : size;
}

} // namespace platform
