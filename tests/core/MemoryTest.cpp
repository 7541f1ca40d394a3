/*
 * Checks that copyMemory takes the source before the destination and copies forward one byte at a
 * time, so overlapping copies repeat bytes. Also checks that zeroMemory acts only on positive
 * counts.
 */
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemoryTest, CopyGoesByteByByteFromTheFirst)
{
    struct Case {
        const char* what;
        int from, to;
        std::size_t n;
        std::string expected; // of the buffer "abcdef"
    } cases[] = {
        {"apart", 0, 3, 3, "abcabc"},
        {"overlap upwards repeats the lead", 0, 1, 5, "aaaaaa"},
        {"overlap by two spreads a pair", 0, 2, 4, "ababab"},
        {"overlap downwards", 2, 0, 4, "cdefef"},
        {"nothing for zero", 0, 3, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        std::string buffer = "abcdef";
        // With source 0, destination 2 and count 4, positions 2 to 5 take a and b, then the
        // just-written a and b, giving ababab.
        copyMemory(&buffer[c.from], &buffer[c.to], c.n); // source first
        EXPECT_EQ(buffer, c.expected) << c.what;
    }
}

TEST(MemoryTest, ZeroOnlyForPositiveCounts)
{
    for (int n : {-4, 0, 3}) {
        std::string buffer = "abcdef";
        zeroMemory(&buffer[1], n);
        EXPECT_EQ(buffer, n > 0 ? std::string("a\0\0\0ef", 6) : std::string("abcdef")) << n;
    }
}
