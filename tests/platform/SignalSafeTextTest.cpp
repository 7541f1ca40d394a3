// The text a signal handler writes: numbers by hand, cut at the buffer's end.
#include "platform/os/SignalSafeText.h"

#include "tests/support/Utf8Letters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using platform::SignalSafeText;

TEST(SignalSafeText, NumbersAreWrittenAsPrintfWould)
{
    struct Case {
        void (*write)(SignalSafeText&);
        const char* expected;
    } cases[] = {
        {[](SignalSafeText& t) { t.addNumber(0); }, "0"},
        {[](SignalSafeText& t) { t.addNumber(-3465); }, "-3465"},
        {[](SignalSafeText& t) { t.addNumber(INT64_MIN); }, "-9223372036854775808"},
        {[](SignalSafeText& t) { t.addTenths(1386); }, "138.6"},
        {[](SignalSafeText& t) { t.addTenths(4); }, "0.4"},
        {[](SignalSafeText& t) { t.addTenths(-5); }, "-0.5"},
        {[](SignalSafeText& t) { t.addHex(0); }, "0x0"},
        {[](SignalSafeText& t) { t.addHex(0x7ffe12ab); }, "0x7ffe12ab"},
    };
    for (const Case& c : cases) {
        SignalSafeText text;
        c.write(text);
        EXPECT_STREQ(text.text(), c.expected);
        EXPECT_EQ(text.size(), std::string(c.expected).size());
    }
}

// A line longer than the buffer is cut, never written past it.
TEST(SignalSafeText, WhatDoesNotFitIsCut)
{
    SignalSafeText text;
    const std::string tooLong(SignalSafeText::kCapacity * 2, 'x');
    text.add(tooLong.c_str()).addNumber(12345);
    EXPECT_EQ(text.size(), SignalSafeText::kCapacity - 1);
    EXPECT_EQ(std::string(text.text()), tooLong.substr(0, SignalSafeText::kCapacity - 1));
}

// A text cut at the buffer's end is cut between UTF-8 letters (a program path in a crash
// report), and nothing added after it fills the room a letter left.
TEST(SignalSafeText, ATextIsCutBetweenWholeLetters)
{
    const std::size_t room = SignalSafeText::kCapacity - 1;
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string tooLong = textWithLetterAt(std::size_t(int(room) + row.from), row.letter, 600, '/');
        SignalSafeText text;
        text.add(tooLong.c_str()).add(" 0x1234").addNumber(7);
        EXPECT_EQ(std::string(text.text()), tooLong.substr(0, std::size_t(int(room) + row.cut)));
    }
}

// Filled to its last byte, by text and by the numbers written a character at a time: the text
// ends there, its NUL on the buffer's last byte, also after more is added. A byte written past
// the buffer lands on the object's own members, where AddressSanitizer does not look: the size
// and the last byte are what show it.
TEST(SignalSafeText, AFullTextEndsOnTheBuffersLastByte)
{
    const std::size_t room = SignalSafeText::kCapacity - 1;
    struct Case {
        const char* what;
        std::size_t filled; // 'x's added first
        void (*write)(SignalSafeText&);
        const char* end; // what of the write fits after them
    } cases[] = {
        {"a text that fits exactly", room, [](SignalSafeText&) {}, ""},
        {"a number of which two digits fit", room - 2, [](SignalSafeText& t) { t.addNumber(12345); }, "12"},
        {"a negative number of which the sign fits", room - 1, [](SignalSafeText& t) { t.addNumber(-7); }, "-"},
        {"tenths of which one digit fits", room - 1, [](SignalSafeText& t) { t.addTenths(15); }, "1"},
        {"hexadecimal of which its prefix and a digit fit", room - 3, [](SignalSafeText& t) { t.addHex(0xabc); },
         "0xa"},
        {"a number added to a full text", room, [](SignalSafeText& t) { t.addNumber(7); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = std::string(c.filled, 'x') + c.end;
        ASSERT_EQ(expected.size(), room);
        SignalSafeText text;
        text.add(std::string(c.filled, 'x').c_str());
        c.write(text);
        for (int more = 0; more < 2; ++more) {
            EXPECT_EQ(text.size(), room);
            EXPECT_EQ(text.text()[room], '\0');
            const std::string got(text.text());
            EXPECT_TRUE(got == expected)
                << got.size() << " bytes, ending \"" << got.substr(got.size() > 8 ? got.size() - 8 : 0) << "\"";
            text.add("y").addNumber(9).addTenths(9).addHex(9);
        }
    }
}
