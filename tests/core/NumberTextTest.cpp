// The one reading of a number a user writes (demo.cfg, the remix script, DEMO_FRAMES): which
// texts are wholly a number, what is taken from each, and how a number stands against what a
// setting holds.
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct GrammarRow {
    const char* text;
    bool whole;
    float value; // what the engine takes (String::getFloat)
};

// The grammar: a sign, digits with at most one point, an exponent with a lower-case 'e', its
// own sign and at least one digit; nothing before or after.
const GrammarRow kGrammar[] = {
    {"0", true, 0.0f},
    {"7", true, 7.0f},
    {"-7", true, -7.0f},
    {"+7", true, 7.0f},
    {"007", true, 7.0f},
    {"1.5", true, 1.5f},
    {".5", true, 0.5f},
    {"5.", true, 5.0f},
    {"-.5", true, -0.5f},
    {"1e3", true, 1000.0f},
    {"1e+3", true, 1000.0f},
    {"1e-3", true, 0.001f},
    {"1.5e2", true, 150.0f},
    {".5e1", true, 5.0f},
    {"99999999999", true, 99999999999.0f},
    {"1e999", true, FLT_MAX},
    {"-1e999", true, -FLT_MAX},
    // Refused: the number they start with is taken.
    {"", false, 0.0f},
    {".", false, 0.0f},
    {"-", false, 0.0f},
    {"+.", false, 0.0f},
    {"1.2.3", false, 1.2f},
    {"1..2", false, 1.0f},
    {"1e", false, 1.0f},
    {"1e+", false, 1.0f},
    {"1e-", false, 1.0f},
    {"e5", false, 0.0f},
    {"1E5", false, 1.0f},
    {"1e5.5", false, 100000.0f},
    {"1,5", false, 1.0f},
    {"1 5", false, 1.0f},
    {" 5", false, 0.0f},
    {"5 ", false, 5.0f},
    {"--1", false, 0.0f},
    {"0x10", false, 0.0f},
    {"1f", false, 1.0f},
    {"inf", false, 0.0f},
    {"nan", false, 0.0f},
    {"1_000", false, 1.0f},
    // The bytes either side of the digits ('/' before '0', ':' after '9') are no digits, nor
    // is a digit of another script (superscript two, a fullwidth five).
    {"1:", false, 1.0f},
    {"9:30", false, 9.0f},
    {":5", false, 0.0f},
    {"1e:", false, 1.0f},
    {"1/2", false, 1.0f},
    {"/5", false, 0.0f},
    {"1e/", false, 1.0f},
    {"2\xC2\xB2", false, 2.0f},
    {"\xEF\xBC\x95", false, 0.0f},
};

} // namespace

TEST(NumberText, TheGrammarOfAWholeNumberAndWhatIsTaken)
{
    for (const GrammarRow& row : kGrammar) {
        SCOPED_TRACE(std::string("[") + row.text + "]");
        const NumberText number{String(row.text)};
        EXPECT_EQ(number.isWhole(), row.whole);
        EXPECT_FLOAT_EQ(number.value(), row.value);
    }
}

// A whole text is read unrounded, so that a number past what a float or an int holds is
// known as such; other text is what was taken.
TEST(NumberText, TheExactNumberOfAWholeText)
{
    EXPECT_EQ(NumberText(String("99999999999")).exact(), 99999999999.0);
    EXPECT_EQ(NumberText(String("2147483648")).exact(), 2147483648.0);
    EXPECT_EQ(NumberText(String("640.5")).exact(), 640.5);
    EXPECT_EQ(NumberText(String("-2.5e1")).exact(), -25.0);
    EXPECT_EQ(NumberText(String("1e-2")).exact(), 0.01);
    EXPECT_TRUE(std::isinf(NumberText(String("1e999")).exact()));
    EXPECT_GT(NumberText(String("1e39")).exact(), double(FLT_MAX));
    EXPECT_EQ(NumberText(String("12x")).exact(), 12.0);
}

namespace {

struct FitRow {
    const char* text;
    double least;
    double most;
    bool wholeOnly;
    NumberText::Fit fit;
    const char* slip; // after "key "
};

constexpr double kInt = 2147483647.0;

const FitRow kFits[] = {
    {"50", 1, 100, true, NumberText::Fit::Number, ""},
    {"50.0", 1, 100, true, NumberText::Fit::Number, ""},
    {"5e1", 1, 100, true, NumberText::Fit::Number, ""},
    {"50.5", 1, 100, true, NumberText::Fit::Fraction, "key 50.5 is not a whole number"},
    {"50.5", 1, 100, false, NumberText::Fit::Number, ""},
    {"0", 1, 100, true, NumberText::Fit::Below, "key 0 is below 1"},
    {"0.5", 1, 100, true, NumberText::Fit::Below, "key 0.5 is below 1"},
    {"101", 1, 100, true, NumberText::Fit::Above, "key 101 is above 100"},
    {"99999999999", -kInt - 1, kInt, true, NumberText::Fit::Above, "key 99999999999 is above 2147483647"},
    {"1e999", -kInt - 1, kInt, true, NumberText::Fit::Above, "key 1e999 is above 2147483647"},
    {"-1e999", -kInt - 1, kInt, true, NumberText::Fit::Below, "key -1e999 is below -2147483648"},
    {"2147483647", -kInt - 1, kInt, true, NumberText::Fit::Number, ""},
    {"2147483648", -kInt - 1, kInt, true, NumberText::Fit::Above, "key 2147483648 is above 2147483647"},
    {"1e38", -FLT_MAX, FLT_MAX, false, NumberText::Fit::Number, ""},
    {"1e39", -FLT_MAX, FLT_MAX, false, NumberText::Fit::Above, "key 1e39 is above 3.40282e+38"},
    {"-1e999", -FLT_MAX, FLT_MAX, false, NumberText::Fit::Below, "key -1e999 is below -3.40282e+38"},
    {"abc", 1, 100, true, NumberText::Fit::NotANumber, "key abc is not a number"},
    {"1,5", -FLT_MAX, FLT_MAX, false, NumberText::Fit::NotANumber,
     "key 1,5 is not a number (a decimal point is written \".\")"},
};

} // namespace

TEST(NumberText, HowANumberStandsAgainstWhatASettingHolds)
{
    for (const FitRow& row : kFits) {
        SCOPED_TRACE(std::string("[") + row.text + "] " + std::to_string(row.least) + ".." + std::to_string(row.most));
        const NumberText number{String(row.text)};
        const NumberText::Fit fit = number.fit(row.least, row.most, row.wholeOnly);
        EXPECT_EQ(int(fit), int(row.fit));
        EXPECT_STREQ(NumberText::slip(fit, String("key ") + row.text, row.least, row.most).getCString(), row.slip);
    }
}

TEST(NumberText, AWholeNumberSettingTakesTheNumberCutTowardZero)
{
    EXPECT_EQ(NumberText::truncated(640.9f), 640);
    EXPECT_EQ(NumberText::truncated(-7.5f), -7);
    EXPECT_EQ(NumberText::truncated(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(NumberText::truncated(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(NumberText::truncated(std::numeric_limits<float>::quiet_NaN()), 0);
}
