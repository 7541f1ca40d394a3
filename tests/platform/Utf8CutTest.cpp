// Where a name or a line cut to fit may be cut: between UTF-8 letters, never inside one, and
// where asked in text that is no UTF-8.
#include "platform/os/Utf8Cut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Utf8CutRow {
    std::string text;
    std::size_t at;
    std::size_t before; // utf8CutBefore
    std::size_t after;  // utf8CutAfter
};

const Utf8CutRow kUtf8CutRows[] = {
    // Between letters the cut stays.
    {"abc", 0, 0, 0},
    {"abc", 2, 2, 2},
    {"abc", 3, 3, 3},
    {"abc", 7, 3, 3}, // past the end: the end
    {"a\xC3\xA9z", 1, 1, 1},
    {"a\xC3\xA9z", 3, 3, 3},
    // Inside a letter of 2, 3 and 4 bytes: back to its first byte, or past its last.
    {"a\xC3\xA9z", 2, 1, 3},
    {"a\xE2\x82\xACz", 2, 1, 4},
    {"a\xE2\x82\xACz", 3, 1, 4},
    {"a\xF0\x9F\x8E\xB5z", 2, 1, 5},
    {"a\xF0\x9F\x8E\xB5z", 3, 1, 5},
    {"a\xF0\x9F\x8E\xB5z", 4, 1, 5},
    {"\xF0\x9F\x8E\xB5\xE2\x82\xAC", 5, 4, 7},
    // A letter the text itself cuts short: after it is the end.
    {"a\xE2\x82", 2, 1, 3},
    // No UTF-8 (Latin-1's degree signs, a fifth continuation byte, a lead byte too short for
    // the bytes after it): cut where asked.
    {"\xB0\xB0\xB0\xB0\xB0\xB0", 3, 3, 3},
    {"\xF0\x9F\x8E\xB5\xB5z", 4, 4, 4},
    {"\xC3\xA9\xA9z", 2, 2, 2},
    // F4 leads the last letters there are; F5 to FF lead none, whatever follows them.
    {"a\xF4\x8F\xBF\xBFz", 3, 1, 5},
    {"\xF5\x80\x80\x80z", 1, 1, 1},
    {"\xF6\x80\x80\x80z", 2, 2, 2},
    {"\xF7\xBF\xBF\xBFz", 3, 3, 3},
};

std::string shownBytes(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x80 ? "%c" : "\\x%02X", c);
        shown += hex;
    }
    return shown;
}

} // namespace

TEST(Utf8Cut, ACutFallsBetweenLetters)
{
    for (const Utf8CutRow& row : kUtf8CutRows) {
        SCOPED_TRACE(shownBytes(row.text) + " at " + std::to_string(row.at));
        EXPECT_EQ(platform::utf8CutBefore(row.text.data(), row.text.size(), row.at), row.before);
        EXPECT_EQ(platform::utf8CutAfter(row.text.data(), row.text.size(), row.at), row.after);
    }
}
