// The sections' camera shots and paths: note 12 steps them through the shared shot counter
// while the section is drawn; the eyes are plain functions of the shot and the time.
#include "production/Part1.h"
#include "production/Part12.h"
#include "production/Part2.h"
#include "production/Part3.h"
#include "production/Part5.h"
#include "production/Part6.h"
#include "production/Part7.h"
#include "production/Part8.h"
#include "production/Part9.h"
#include "production/Part10.h"
#include "production/Part11.h"
#include "production/SectionCamera.h"
#include "tests/production/SectionFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class SectionCameraTest : public SectionFixture {
protected:
    // A press of note 12 over two frames drawn in passes 1, 4 and 16, then its release over
    // two frames; the shot after each step.
    std::vector<int> presses(EngineObject& section, const std::function<int()>& shot, int count)
    {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            hold(12);
            for (int frame = 0; frame < 2; ++frame)
                for (int pass : {PASS_FRAME, PASS_GLOW, PASS_LAYER})
                    draw(section, pass);
            seen.push_back(shot());
            release(12);
            for (int frame = 0; frame < 2; ++frame)
                draw(section, PASS_FRAME);
            seen.push_back(shot());
        }
        return seen;
    }
};

} // namespace

// Holding the note steps once however many frames and passes see it; the count wraps after
// the section's shots. Part10, Part11 and Part12 step on the release, the others on the press. One case per
// section, each made by its row.
namespace {

struct ShotRow {
    const char* name;
    int presses;
    std::vector<int> expected;
};

class SectionShotTest : public SectionCameraTest, public ::testing::WithParamInterface<ShotRow> {
protected:
    template <class Section>
    std::vector<int> pressesOn(int count)
    {
        auto section = make<Section>();
        return presses(*section, [&] { return section->getShot(); }, count);
    }
    std::vector<int> pressesOn(const std::string& name, int count)
    {
        if (name == "Part1")
            return pressesOn<Part1>(count);
        if (name == "Part2")
            return pressesOn<Part2>(count);
        if (name == "Part3")
            return pressesOn<Part3>(count);
        if (name == "Part5")
            return pressesOn<Part5>(count);
        if (name == "Part6")
            return pressesOn<Part6>(count);
        if (name == "Part7")
            return pressesOn<Part7>(count);
        if (name == "Part8")
            return pressesOn<Part8>(count);
        if (name == "Part9")
            return pressesOn<Part9>(count);
        if (name == "Part10")
            return pressesOn<Part10>(count);
        if (name == "Part11")
            return pressesOn<Part11>(count);
        if (name == "Part12")
            return pressesOn<Part12>(count);
        ADD_FAILURE() << "no section " << name;
        return {};
    }
};

} // namespace

TEST_P(SectionShotTest, Note12StepsTheShotOncePerPressAndWraps)
{
    EXPECT_EQ(pressesOn(GetParam().name, GetParam().presses), GetParam().expected);
}

namespace {
const std::vector<int> onPress = {1, 1, 2, 2, 3, 3, 4, 4, 0, 0};

INSTANTIATE_TEST_SUITE_P(Sections, SectionShotTest,
                         ::testing::Values(ShotRow{"Part1", 5, onPress}, ShotRow{"Part2", 5, onPress},
                                           ShotRow{"Part3", 5, onPress}, ShotRow{"Part5", 5, onPress},
                                           ShotRow{"Part6", 4, {1, 1, 2, 2, 3, 3, 0, 0}},
                                           ShotRow{"Part7", 4, {1, 1, 2, 2, 3, 3, 0, 0}},
                                           ShotRow{"Part8", 4, {1, 1, 2, 2, 3, 3, 0, 0}},
                                           ShotRow{"Part9", 4, {1, 1, 2, 2, 3, 3, 0, 0}},
                                           ShotRow{"Part10", 4, {0, 1, 1, 2, 2, 3, 3, 0}},
                                           ShotRow{"Part11", 5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}},
                                           ShotRow{"Part12", 5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}}),
                         [](const ::testing::TestParamInfo<ShotRow>& info) { return std::string(info.param.name); });
} // namespace

// The shot only moves while the section is drawn: a press between renders is not seen.
TEST_F(SectionCameraTest, APressWhileTheSectionIsNotDrawnIsNotSeen)
{
    auto part2 = make<Part2>();
    hold(12);
    part2->update(0.04);
    release(12);
    part2->update(0.04);
    draw(*part2);
    EXPECT_EQ(part2->getShot(), 0);
}

TEST_F(SectionCameraTest, EyesByShotAndTime)
{
    struct Row {
        const char* what;
        Vector got, expected;
    };
    const Row rows[] = {
        {"Part1 shot 0", Part1::eye(0), Vector(-400, 0, -200)},
        {"Part1 shot 4", Part1::eye(4), Vector(500, 400, -600)},
        {"Part2 t 0 path 0", Part2::eye(0, 0.0f), Vector(0, 1500, -2000)},
        {"Part2 t 0 path 2", Part2::eye(2, 0.0f), Vector(-400, -1000, -2000)},
        {"Part2 path 4 is path 1 at 0.7", Part2::eye(4, 0.7f), Part2::eye(1, 0.7f)},
        {"Part2 path 4 is path 1 at 3.3", Part2::eye(4, 3.3f), Part2::eye(1, 3.3f)},
        {"Part3 t 0 path 0", Part3::eye(0, 0.0f), Vector(0, 0, -1000)},
        {"Part3 t 0 path 2", Part3::eye(2, 0.0f), Vector(0, -1000, -1000)},
        {"Part3 t 0 path 4", Part3::eye(4, 0.0f), Vector(0, 0, -1500)},
        {"Part6 shot 0", Part6::eye(0), Vector(0, 0, -300)},
        {"Part6 shot 1", Part6::eye(1), Vector(0, 30, -300)},
        {"Part6 shot 2", Part6::eye(2), Vector(0, 0, 300)},
        {"Part6 shot 3", Part6::eye(3), Vector(0, -30, 300)},
        {"Part12 t 0 shot 0", Part12::eye(0, 0.0f), Vector(0, 0, -1000)},
        {"Part12 shot 2 at 5 s", Part12::eye(2, 5.0f),
         Vector(400.0f * std::sin(1.5f * 5.0f / 7.0f), -1000.0f, -1000.0f * std::cos(1.5f * 5.0f / 7.0f))},
        {"Part12 shot 2 at 40 s", Part12::eye(2, 40.0f),
         Vector(400.0f * std::sin(1.5f * 40.0f / 7.0f), -1000.0f, -1000.0f * std::cos(1.5f * 40.0f / 7.0f))},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(sameVector(row.got, row.expected)) << row.what;
    // Part2's circling paths keep their radius of 2000 about the vertical axis.
    for (float t : {0.3f, 1.7f, 9.0f}) {
        const Vector e = Part2::eye(0, t);
        EXPECT_NEAR(std::sqrt(e.x * e.x + e.z * e.z), 2000.0f, 0.5f) << t;
    }
}

// What render sets: Part1 looks at its second letter; Part5 flies Part3's paths on its own
// clock; the view is set only in odd passes and 16.
TEST_F(SectionCameraTest, TheViewsTheRendersSet)
{
    auto part1 = make<Part1>();
    part1->update(1.0);
    int from = spy->mark();
    draw(*part1);
    ASSERT_EQ(views(from).size(), 1u);
    EXPECT_TRUE(sameMatrix(views(from)[0], SectionCamera::lookingAt(Vector(-400, 0, -200), Vector(0, 0, 800)), 1e-4f));

    auto part5 = make<Part5>();
    part5->update(2.25);
    hold(12);
    draw(*part5);
    release(12);
    for (int pass : {PASS_WATER, PASS_GLOW, PASS_MIRROR, PASS_SHADOW}) {
        from = spy->mark();
        draw(*part5, pass);
        EXPECT_TRUE(views(from).empty()) << pass;
    }
    for (int pass : {int(PASS_FRAME), int(PASS_LAYER), 3}) {
        from = spy->mark();
        draw(*part5, pass);
        ASSERT_EQ(views(from).size(), 1u) << pass;
        EXPECT_TRUE(sameMatrix(views(from)[0], SectionCamera::lookingAt(Part3::eye(1, 2.25f)), 1e-3f)) << pass;
    }
}

// The target of Part1's camera: the second letter, or the origin without two letters.
TEST_F(SectionCameraTest, Part1LooksAtTheSecondLetterOrTheOrigin)
{
    Array<SmartPtr<Effect5>> letters;
    EXPECT_TRUE(sameVector(Part1::cameraTarget(letters), Vector(0, 0, 0)));
    letters.add(new Effect5(renderer));
    letters[0]->setPosition(Vector(1, 2, 3));
    EXPECT_TRUE(sameVector(Part1::cameraTarget(letters), Vector(0, 0, 0)));
    letters.add(new Effect5(renderer));
    letters[1]->setPosition(Vector(4, 5, 6));
    EXPECT_TRUE(sameVector(Part1::cameraTarget(letters), Vector(4, 5, 6)));
}
