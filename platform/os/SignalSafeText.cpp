#include "platform/os/SignalSafeText.h"

#include "platform/os/Utf8Cut.h"

namespace platform {

SignalSafeText& SignalSafeText::addChar(char c)
{
    if (!cut && length + 1 < kCapacity) {
        buffer[length++] = c;
        buffer[length] = 0;
    } else {
        cut = true;
    }
    return *this;
}

SignalSafeText& SignalSafeText::add(const char* text)
{
    if (!text)
        return *this;
    // What fits, up to a byte past it: whether the cut would split a letter.
    const std::size_t room = kCapacity - 1 - length;
    std::size_t size = 0;
    while (size <= room && text[size])
        ++size;
    const std::size_t taken = size > room ? utf8CutBefore(text, size, room) : size;
    for (std::size_t i = 0; i < taken; ++i)
        addChar(text[i]);
    // The room a letter left over takes nothing more: the line ends where it was cut.
    cut = cut || taken < size;
    return *this;
}

SignalSafeText& SignalSafeText::addNumber(std::int64_t value)
{
    // The magnitude as unsigned: the most negative value has no positive twin.
    std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    if (value < 0)
        addChar('-');
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (count > 0)
        addChar(digits[--count]);
    return *this;
}

SignalSafeText& SignalSafeText::addTenths(std::int64_t tenths)
{
    std::uint64_t magnitude = tenths < 0 ? std::uint64_t(0) - std::uint64_t(tenths) : std::uint64_t(tenths);
    if (tenths < 0)
        addChar('-');
    addNumber(std::int64_t(magnitude / 10));
    addChar('.');
    return addChar(char('0' + magnitude % 10));
}

SignalSafeText& SignalSafeText::addHex(std::uintptr_t value)
{
    add("0x");
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value > 0);
    while (count > 0)
        addChar(digits[--count]);
    return *this;
}

} // namespace platform
