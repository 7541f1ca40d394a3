#include "core/SmartPtr.h"
#include "modes/TextObjects.h"
#include "modes/TextRoll.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextRoll, CharactersStepThroughTheAlphabetTowardsTheNewText)
{
    const struct {
        const char* from;
        const char* to;
        double t;
        const char* shown;
    } cases[] = {
        {"A", "D", 0.03, "B"},     // 1 step
        {"A", "D", 0.1, "D"},      // 5 steps, stopped at the target
        {"A", "D", 0.0, "A"},      // no step yet: the old character
        {"D", "A", 0.03, "C"},     // backwards
        {"Z", "(", 0.02, "("},     // neighbours in the alphabet
        {"AB", "AD", 0.03, "AC"},  // equal characters do not roll
        {"ABC", "D", 0.03, "B"},   // a shorter new text keeps its own length
        {"A", "DEF", 0.03, "BEF"}, // past the old text: the new characters
        {"", "HELLO", 0.5, "HELLO"},
        {"A", "D", 1.0, "D"},
        {"A", "Z", 1.0, "Z"},      // 50 steps reach any character
        {"A", "-", 0.5, "Z"},      // 25 steps of 45
        {"A", "D", 1.5, "D"},      // outside the roll: the new text
        {"A", "D", -0.1, "D"},
        // Outside the alphabet on either side: the new character at once.
        {"a", "D", 0.03, "D"},
        {"A", "d", 0.03, "d"},
        {"A#", "B#", 0.03, "B#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRoll::rolled(c.from, c.to, c.t), c.shown) << c.from << " -> " << c.to << " at " << c.t;
}

TEST(TextRoll, ABlockShowsItsCurrentEntryRollingInFromThePreviousOne)
{
    SmartPtr<TextObjects> texts = new TextObjects();
    const std::string source = "S { \"HELLO\" 0 2 0 \"WORLD 2\" 5 1.5 0 \"NOW\" 9 0 0 }";
    texts->readText(source.data(), int(source.size()));
    TextDescriptor& block = texts->getBlock(0);

    // The first entry rolls from nothing: it stands at once.
    EXPECT_EQ(TextRoll::shownText(block, 0.0), "HELLO");
    EXPECT_EQ(TextRoll::shownText(block, 1.0), "HELLO");

    block.advance(5.0);
    // At its start no step has been taken: the old letters (and the new past them).
    EXPECT_EQ(TextRoll::shownText(block, 5.0), "HELLO 2");
    // 0.03 of 1.5 s is one step of fifty: H->I, E->F, L->M, L stays, O->N.
    EXPECT_EQ(TextRoll::shownText(block, 5.0 + 0.03 * 1.5), "IFMLN 2");
    EXPECT_EQ(TextRoll::shownText(block, 6.5), "WORLD 2");
    EXPECT_EQ(TextRoll::shownText(block, 8.0), "WORLD 2");

    // A roll duration of 0 shows the text at once, at its very start too.
    block.advance(9.0);
    EXPECT_EQ(TextRoll::shownText(block, 9.0), "NOW");
}
