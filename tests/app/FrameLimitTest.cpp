// DEMO_FRAMES, read as demo.cfg's counts are read, with their words.
#include "app/FrameLimit.h"

#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row of the table: value is what DEMO_FRAMES holds, with null standing for an unset variable;
// frames is what read returns; line is the one user line expected, or null when read says nothing.
struct FrameLimitRow {
    const char* value;
    int frames;
    const char* line; // null: none
};

// Values below 1, including "0.5", give 0, meaning no limit; a fraction is cut to its whole part
// ("2.5" gives 2); a number followed by other text keeps its leading number ("12x" gives 12);
// anything above 2147483647 is clamped there; a leading blank counts as not a number.
const FrameLimitRow kFrameLimits[] = {
    {nullptr, 0, nullptr},
    {"", 0, "DEMO_FRAMES= is set but empty; the run has no frame limit"},
    {"3", 3, nullptr},
    {"1e2", 100, nullptr},
    {"2147483647", 2147483647, nullptr},
    {"2.5", 2, "DEMO_FRAMES=2.5 is not a whole number; taken as 2"},
    {"12x", 12, "DEMO_FRAMES=12x is not a number; taken as 12"},
    {"1,5", 1, "DEMO_FRAMES=1,5 is not a number (a decimal point is written \".\"); taken as 1"},
    {"99999999999", 2147483647, "DEMO_FRAMES=99999999999 is above 2147483647; taken as 2147483647"},
    {"0", 0, "DEMO_FRAMES=0 is below 1; the run has no frame limit"},
    {"0.5", 0, "DEMO_FRAMES=0.5 is below 1; the run has no frame limit"},
    {"-3", 0, "DEMO_FRAMES=-3 is below 1; the run has no frame limit"},
    {"abc", 0, "DEMO_FRAMES=abc is not a number; the run has no frame limit"},
    {" 5", 0, "DEMO_FRAMES= 5 is not a number; the run has no frame limit"},
};

} // namespace

TEST(FrameLimit, ReadAsTheConfigurationsCountsWithTheirWords)
{
    for (const FrameLimitRow& row : kFrameLimits) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        // A fresh capture for each row, so only the lines from this row's read are compared.
        DebugCapture capture;
        EXPECT_EQ(FrameLimit::read(row.value), row.frames);
        EXPECT_EQ(capture.userLines(), row.line ? std::vector<std::string>{row.line} : std::vector<std::string>{});
    }
}
