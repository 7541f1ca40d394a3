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
