#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A line made inside a signal handler: a fixed buffer on the stack, numbers formatted by
// hand, no allocation, no locale, no stdio. What does not fit is cut (between UTF-8 letters);
// the text always ends with a NUL.
class SignalSafeText {
public:
    static constexpr std::size_t kCapacity = 512;

    SignalSafeText& add(const char* text);
    SignalSafeText& addNumber(std::int64_t value);
    // value / 10 with one decimal: 1386 gives "138.6", -5 "-0.5".
    SignalSafeText& addTenths(std::int64_t tenths);
    // "0x" and lower-case hexadecimal digits.
    SignalSafeText& addHex(std::uintptr_t value);

    const char* text() const { return buffer; }
    std::size_t size() const { return length; }

private:
    SignalSafeText& addChar(char c);

    char buffer[kCapacity] = {};
    std::size_t length = 0;
    // Something did not fit: nothing after it is added.
    bool cut = false;
};

} // namespace platform
