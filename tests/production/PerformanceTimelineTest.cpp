// The reading of a recorded performance that the bundled show's checks rely on: time spans and
// what the production makes of notes and faders over time.
#include "tests/production/PerformanceTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Prints each span as [from,to), with each bound cut to five characters of std::to_string's
// six-decimal text: 3.5 shows as 3.500 and 12 as 12.00.
std::string text(const TimeSpans& spans)
{
    std::string s;
    for (const TimeSpan& x : spans)
        s += "[" + std::to_string(x.from).substr(0, 5) + "," + std::to_string(x.to).substr(0, 5) + ")";
    return s;
}

::testing::AssertionResult sameSpans(const TimeSpans& actual, const TimeSpans& expected)
{
    // Spans match only when the counts are equal and both ends of each pair lie within 1e-6; a
    // failure prints both lists.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = std::abs(actual[i].from - expected[i].from) < 1e-6 && std::abs(actual[i].to - expected[i].to) < 1e-6;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(actual) << " instead of " << text(expected);
}

// A performance written in seconds: keys and controllers as recorded.
struct Event {
    // Seconds, converted to float by fill like the recorded times; value below is a velocity or
    // controller value as recorded, 0 to 127.
    double t;
    int type;
    int index;
    int value;
};
constexpr int kNote = DemoFileMessage::Note;
constexpr int kController = DemoFileMessage::Controller;

void fill(DemoFile& demo, const std::vector<Event>& events)
{
    demo.clear();
    for (const Event& e : events)
        demo.addMessage(DemoFileMessage(e.type, e.index, float(e.value), float(e.t)));
}

} // namespace

TEST(TimeSpansTest, CombineAsSetsOfTime)
{
    using namespace timeSpans;
    const TimeSpans a = {{0, 4}, {6, 10}};
    const TimeSpans b = {{3, 7}, {9, 12}};
    // normalized sorts the spans and merges {0,2}, {1,3} and {3,4} into {0,4}, since touching
    // spans join; it drops the empty {7,7}.
    struct Case {
        const char* what;
        TimeSpans actual, expected;
    } cases[] = {
        {"normalized", normalized({{5, 6}, {0, 2}, {1, 3}, {3, 4}, {7, 7}}), {{0, 4}, {5, 6}}},
        {"unite", unite(a, b), {{0, 12}}},
        {"intersect", intersect(a, b), {{3, 4}, {6, 7}, {9, 10}}},
        {"subtract", subtract(a, b), {{0, 3}, {7, 9}}},
        {"subtract nothing", subtract(a, {}), a},
        {"subtract all", subtract(a, {{-1, 20}}), {}},
        {"within", within(a, {2, 8}), {{2, 4}, {6, 8}}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameSpans(c.actual, c.expected)) << c.what;
    // Both of a's spans are 4 long, and b's total is 4 + 3 = 7.
    EXPECT_DOUBLE_EQ(longest(a), 4.0);
    EXPECT_DOUBLE_EQ(total(b), 7.0);
    // gap is the distance between the nearest ends in either order: overlapping lists give 0, and
    // an empty list gives the largest double.
    EXPECT_DOUBLE_EQ(gap({{0, 1}}, {{2.5, 3}}), 1.5);
    EXPECT_DOUBLE_EQ(gap({{2.5, 3}}, {{0, 1}}), 1.5);
    EXPECT_DOUBLE_EQ(gap(a, b), 0.0);
    EXPECT_EQ(gap(a, {}), std::numeric_limits<double>::max());
}

// The sections the production shows and when the end screen comes, from the notes alone.
TEST(PerformanceTimelineTest, FollowsTheProductionsChoiceOfSection)
{
    // Each case ends on a controller message at 10 that no section test reads; it only sets the
    // end, so the last section and a missing end screen reach 10.
    struct Case {
        const char* what;
        // In the first case key 53 goes down at 4, which shows Part4, and up at 8. That ends the
        // show at 8, before the message at 10.
        std::vector<Event> events;
        std::vector<PerformanceTimeline::Section> sections;
        // In the fourth case keys 53 and 55 both go down at 0. Note 7 comes later in the order, so
        // Part5 wins, Part4 is never on, and letting go at 1 ends nothing.
        double endScreen;
    } cases[] = {
        {"one note after another, Part4's note let go ends the show",
         {{0, kNote, 48, 100}, {2, kNote, 48, 0}, {2, kNote, 52, 100}, {4, kNote, 52, 0}, {4, kNote, 53, 100}, {8, kNote, 53, 0}, {10, kController, 10, 0}},
         {{1, {0, 2}}, {3, {2, 4}}, {4, {4, 8}}},
         8},
        {"notes 0 and 1 together show Part8",
         {{0, kNote, 48, 100}, {1, kNote, 49, 100}, {10, kController, 10, 0}},
         {{1, {0, 1}}, {8, {1, 10}}},
         10},
        {"letting go of every note keeps the section",
         {{0, kNote, 48, 100}, {1, kNote, 48, 0}, {3, kNote, 55, 100}, {10, kController, 10, 0}},
         {{1, {0, 3}}, {5, {3, 10}}},
         10},
        {"note 5 let go before Part4 was ever on ends nothing",
         {{0, kNote, 53, 100}, {0, kNote, 55, 100}, {1, kNote, 53, 0}, {10, kController, 10, 0}},
         {{5, {0, 10}}},
         10},
        {"Part1 until a section note comes",
         {{0, kController, 13, 40}, {2, kNote, 50, 100}, {10, kController, 10, 0}},
         {{1, {0, 2}}, {2, {2, 10}}},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoFile demo;
        fill(demo, c.events);
        PerformanceTimeline timeline(demo);
        ASSERT_EQ(timeline.sections().size(), c.sections.size());
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            EXPECT_EQ(timeline.sections()[i].part, c.sections[i].part) << i;
            // Each span is wrapped in a one-element list to reuse sameSpans's tolerance.
            EXPECT_TRUE(sameSpans({timeline.sections()[i].span}, {c.sections[i].span})) << i;
        }
        EXPECT_DOUBLE_EQ(timeline.endScreen(), c.endScreen);
    }
}

// When keys are held, faders stand at a level, and camera steps stand.
TEST(PerformanceTimelineTest, FindsHeldNotesFaderLevelsAndCameraSteps)
{
    DemoFile demo;
    // Key 62 is note 14 and key 60 is note 12; the controller 10 message at 14 only sets the end.
    fill(demo, {{0, kController, 11, 0},
                {0.5, kController, 13, 40},
                {1, kNote, 62, 100},
                {1, kController, 11, 64},
                {1.5, kController, 13, 0},
                {2, kController, 11, 127},
                {3, kController, 11, 100},
                {3.5, kNote, 62, 0},
                {4, kNote, 60, 100},
                {4.5, kNote, 60, 0},
                {5, kNote, 62, 100},
                {7, kNote, 60, 100},
                {7.5, kNote, 60, 0},
                {12, kNote, 60, 100},
                {12.5, kNote, 60, 0},
                {14, kController, 10, 0}});
    const PerformanceTimeline timeline(demo);
    // Fader 11 reads 0, 64, 127 and 100. Only 127 reaches 1.0, while 64/127 ≈ 0.504 and 100/127 ≈
    // 0.787 stay at half or more until the end at 14.
    struct Case {
        // Key 60 is pressed at 4, 7 and 12. Span [0,10) keeps 4 and 7, with the last step ending
        // at 10, while [8,11) holds no edge because 12 lies past it.
        const char* what;
        TimeSpans actual, expected;
    } cases[] = {
        {"note 14 held", timeline.held(62), {{1, 3.5}, {5, 14}}},
        {"a key never played", timeline.held(63), {}},
        {"fader 11 at full", timeline.faderAtLeast(11, 1.0f), {{2, 3}}},
        {"fader 11 at half or more", timeline.faderAtLeast(11, 0.5f), {{1, 14}}},
        {"the fade fader above 0", timeline.faderAbove(13, 0.0f), {{0.5, 1.5}}},
        {"camera steps on the press, inside the span", timeline.steps(60, false, {0, 10}), {{4, 7}, {7, 10}}},
        {"camera steps on the release", timeline.steps(60, true, {0, 10}), {{4.5, 7.5}, {7.5, 10}}},
        {"no step inside the span", timeline.steps(60, false, {8, 11}), {}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameSpans(c.actual, c.expected)) << c.what;
}

// Windows played back to back: each starts from the state at its start, and what an earlier
// window left held is let go.
TEST(PerformanceTimelineTest, AnExcerptPlaysItsWindowsBackToBack)
{
    DemoFile demo;
    fill(demo, {{0, kNote, 48, 100},
                {1, kController, 11, 64},
                {2, kNote, 62, 100},
                {3, kNote, 62, 0},
                {5, kNote, 48, 0},
                {5, kNote, 52, 100},
                {6, kController, 11, 0},
                {9, kNote, 60, 100},
                {10, kController, 10, 0}});
    DemoFile cut;
    // The windows [2.5,3.5), [5.5,6.5) and [0.5,1.5) start at output times 0, 1 and 2.
    PerformanceTimeline(demo).excerpt({{2.5, 3.5}, {5.5, 6.5}, {0.5, 1.5}}, cut);
    // In the second window fader 11 already stands at 64, so only keys change at 1. In the third,
    // key 62 is 0 both in the state and in the output, so nothing is sent for it.
    const std::vector<Event> expected = {
        // the first window: what stands at 2.5, then note 14 let go at 3
        {0, kNote, 48, 100},
        {0, kNote, 62, 100},
        {0, kController, 11, 64},
        {0.5, kNote, 62, 0},
        // the second: note 0 gone, note 4 held; fader 11 back to 0 at 6
        {1, kNote, 48, 0},
        {1, kNote, 52, 100},
        {1.5, kController, 11, 0},
        // the third, earlier in the music: note 4 let go, note 0 held again, fader 11 still 0
        {2, kNote, 48, 100},
        {2, kNote, 52, 0},
        {2.5, kController, 11, 64},
    };
    // Order matters: at each window start keys precede faders, each ascending by number, then come
    // the window's own messages by time.
    ASSERT_EQ(cut.getMessageCount(), int(expected.size()));
    for (int i = 0; i < cut.getMessageCount(); ++i) {
        const DemoFileMessage& m = cut.getMessage(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(m.type, expected[i].type);
        EXPECT_EQ(m.index, expected[i].index);
        // The values are whole numbers, so an exact float comparison holds.
        EXPECT_EQ(m.value, float(expected[i].value));
        EXPECT_FLOAT_EQ(m.time, float(expected[i].t));
    }
}
