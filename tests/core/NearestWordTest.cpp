// "did you mean": the word of a list a slip of the pen most likely made a word into.
#include "core/NearestWord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DistanceRow {
    const char* a;
    const char* b;
    int edits;
};

// A letter left out, added or changed is one edit, and so is a swap of two letters side by
// side; case counts for nothing.
const DistanceRow kDistances[] = {
    {"renderOut", "renderOut", 0},
    {"RENDEROUT", "renderOut", 0},
    {"rendrOut", "renderOut", 1},
    {"renderrOut", "renderOut", 1},
    {"rebderOut", "renderOut", 1},
    {"rendreOut", "renderOut", 1},
    {"erndreOut", "renderOut", 2},
    {"rnedrOut", "renderOut", 2},
    {"rndrOut", "renderOut", 2},
    {"rndrOt", "renderOut", 3},
    {"", "mode", 4},
};

struct OfferRow {
    const char* word;
    const char* found; // null: none near enough
};

// Offered: the keys below. Within two edits and under half the word's letters.
const char* const kOffered[] = {"renderOut", "mode", "frameRate", "screenWidth", "screenHeight"};

const OfferRow kOffers[] = {
    {"rendrOut", "renderOut"},
    {"rndrOut", "renderOut"},       // two edits
    {"rndrOt", nullptr},            // three
    {"scrnWdth", nullptr},          // three, though under half its eight letters
    {"RENDEROUT", "renderOut"},     // case alone
    {"fraemRate", "frameRate"},     // a swap is one edit
    {"farmeRtae", "frameRate"},     // two swaps: two edits
    {"mdoe", "mode"},               // a swap: one of four letters
    {"mde", "mode"},                // one of three letters
    {"md", nullptr},                // two edits of two letters: not under half
    {"mo", nullptr},                // two edits of two letters
    {"renderOut", nullptr},         // the word itself is no slip
    {"screenWidht", "screenWidth"}, // nearer than screenHeight
};

} // namespace

TEST(NearestWord, EditsAreLettersLeftOutAddedChangedOrSwappedCaseAside)
{
    for (const DistanceRow& row : kDistances) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(NearestWord::editDistance(row.a, row.b), row.edits);
        EXPECT_EQ(NearestWord::editDistance(row.b, row.a), row.edits);
    }
}

TEST(NearestWord, WithinTwoEditsAndUnderHalfTheWord)
{
    for (const OfferRow& row : kOffers) {
        SCOPED_TRACE(row.word);
        NearestWord nearest(row.word);
        for (const char* word : kOffered)
            nearest.offer(word);
        if (row.found) {
            EXPECT_STREQ(nearest.found(), row.found);
        } else {
            EXPECT_EQ(nearest.found(), nullptr) << nearest.found();
        }
    }
}

// Of two candidates as near, the first offered.
TEST(NearestWord, TheFirstOfTwoAsNearIsNamed)
{
    NearestWord nearest("mxde");
    nearest.offer("made");
    nearest.offer("mode");
    nearest.offer("mate");
    EXPECT_STREQ(nearest.found(), "made");
    nearest.offer(nullptr);
    EXPECT_STREQ(nearest.found(), "made");
}
