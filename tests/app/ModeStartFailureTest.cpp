#include "tests/app/AppFixture.h"

#include "core/Debug.h"
#include "render/Renderer.h"

#include <string>
#include <vector>

namespace {

// A mode whose loading stops with a fatal error (a file it needs is missing) in init or in
// precache, or not at all.
class FailingMainPart : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void init() override
    {
        calls.push_back("init");
        if (failIn == "init")
            fatalError("FailingMainPart - missing file");
    }
    void setGlow(bool) override { calls.push_back("setGlow"); }
    void precache() override
    {
        calls.push_back("precache");
        if (failIn == "precache")
            fatalError("FailingMainPart - missing file");
    }
    static std::string failIn;
};
std::string FailingMainPart::failIn;

} // namespace

// A fatal error while the mode loads ends start-up there: nothing after it runs (no default
// camera, no MIDI, no music), the loop ends in its first pass without a frame, and shutdown still deletes the mode.
TEST_F(AppFixture, FatalErrorWhileTheModeLoadsEndsStartUpThere)
{
    struct Row {
        std::string failIn;
        std::vector<std::string> calls;
        bool runs;
    };
    const Row rows[] = {
        {"", {"init", "setGlow", "precache"}, true},
        {"init", {"init"}, false},
        {"precache", {"init", "setGlow", "precache"}, false},
    };
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new FailingMainPart(renderer); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failIn.empty() ? "no failure" : row.failIn);
        FailingMainPart::failIn = row.failIn;
        debug.clear();
        configure("");
        start();
        ASSERT_NE(TestMainPart::last, nullptr);
        TestMainPart* part = TestMainPart::last;
        EXPECT_EQ(part->calls, row.calls);
        EXPECT_EQ(debug.count("FailingMainPart - missing file"), row.runs ? 0 : 1);
        // The default camera (a step back by 5) comes after loading.
        ASSERT_NE(app->getRenderer(), nullptr);
        EXPECT_EQ(app->getRenderer()->getViewTransform().m[3][2], row.runs ? -5.0f : 0.0f);
        if (row.runs) {
            EXPECT_EQ(run(2), 2);
            EXPECT_EQ(part->renders, 2);
        } else {
            EXPECT_EQ(run(5), 1);
            EXPECT_FALSE(app->isRunning());
            EXPECT_EQ(app->getFrameNumber(), 0);
            EXPECT_EQ(part->renders, 0);
            EXPECT_TRUE(part->steps.empty());
        }
        finish();
        EXPECT_EQ(TestMainPart::last, nullptr);
        EXPECT_TRUE(TestMainPart::deletedWithRendererAlive);
    }
    FailingMainPart::failIn.clear();
}
