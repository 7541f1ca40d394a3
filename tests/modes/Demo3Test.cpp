#include "tests/modes/ModeFixture.h"
#include "tests/support/MatrixCompare.h"

#include "effects/Effect13.h"
#include "effects/Effect40.h"
#include "modes/Demo3.h"

#include <algorithm>
#include <cmath>

namespace {

class Demo3Test : public ModeFixture {
protected:
    Demo3* tunnelViewer()
    {
        configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\n");
        return start<Demo3>();
    }

    static pixels::Rect lineBand(int line)
    {
        return pixels::fromFractions(0.0f, 0.03f * float(line), 1.0f, 0.03f * float(line + 1), kWidth, kHeight);
    }
    // Pixels of overlay line n's band that differ between two pictures.
    static int changedInLine(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int line)
    {
        return differing(a, b, lineBand(line), 8);
    }
};


} // namespace

// The camera is the inverse of Ry x Rx pushed distance x 100 along z, around the origin.
TEST_F(Demo3Test, ViewIsTheInverseOrbitAtAHundredTimesTheDistance)
{
    struct Row {
        float mouseX, mouseY; // the orbit angles at scales 1
        float zoom;           // the left drag's travel down
    };
    const Row rows[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.8f, 0.0f}, {0.9f, 0.3f, 1.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mouseX);
        Demo3* demo = tunnelViewer();
        demo->onMouseMove(row.mouseX, row.mouseY);
        frame();
        demo->onLeftButton(false);
        demo->onMouseMove(row.mouseX, row.mouseY + row.zoom);
        const int from = spy->mark();
        frame();
        const std::vector<RendererSpy::Call> views = spy->find(RendererRequest::VIEW_TRANSFORM, from);
        ASSERT_FALSE(views.empty());
        Matrix ry, rx;
        ry.rotationY(row.mouseX);
        rx.rotationX(row.mouseY);
        Matrix expected = ry * rx;
        expected.setTranslation(0.0f, 0.0f, (1.0f + row.zoom) * 100.0f);
        expected.invert();
        EXPECT_TRUE(sameMatrix(views.front().matrix, expected, 1e-3f));
    }
}

// Three overlay lines from the first frame, in every pass that draws text, whatever the keys;
// the clock's line is the third; the right drag turns nothing.
TEST_F(Demo3Test, OverlayLinesAndInertKeys)
{
    Demo3* demo = tunnelViewer();
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        const std::vector<std::uint32_t> withText = frame(pass);
        demo->getText()->setRunning(false);
        const std::vector<std::uint32_t> without = frame(pass);
        demo->getText()->setRunning(true);
        for (int line = 0; line < 3; ++line)
            EXPECT_GT(changedInLine(withText, without, line), 10) << "line " << line;
        EXPECT_EQ(changedInLine(withText, without, 3), 0);
    }
    // Only the time's line changes with the clock (on a still black ground: the tunnel
    // stopped draws nothing).
    demo->getTunnel()->setRunning(false);
    const std::vector<std::uint32_t> early = frame();
    demo->update(1.0);
    const std::vector<std::uint32_t> later = frame();
    demo->getTunnel()->setRunning(true);
    EXPECT_EQ(changedInLine(early, later, 0), 0);
    EXPECT_EQ(changedInLine(early, later, 1), 0);
    EXPECT_GT(changedInLine(early, later, 2), 3);
    EXPECT_STREQ(Demo3::timeLine(1.25).getCString(), "Time:1.2500");
    const std::vector<std::uint32_t> before = frame();
    for (int key : {int('A'), int('B'), int('C'), int('V'), int('Z'), 16})
        demo->onKey(key, false);
    demo->onRightButton(false);
    demo->onMouseMove(0.0f, 0.0f);
    demo->onMouseMove(0.7f, 0.4f);
    const std::vector<std::uint32_t> after = frame();
    EXPECT_EQ(differing(before, after, pixels::Rect{0, 0, kWidth, kHeight}, 2), 0);
}

// The clock moves the tunnel; two runs of the same steps give the same pictures.
TEST_F(Demo3Test, FramesFollowTheClockAndRepeat)
{
    std::vector<std::vector<std::uint32_t>> runs[2];
    for (auto& run : runs) {
        Demo3* demo = tunnelViewer();
        for (int i = 0; i < 3; ++i) {
            run.push_back(frame());
            for (int k = 0; k < 10; ++k)
                demo->update(0.04);
        }
        EXPECT_NEAR(demo->getSceneTime(), 1.2, 1e-9);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(differing(runs[0][i], runs[1][i], pixels::Rect{0, 0, kWidth, kHeight}, 0), 0) << i;
    EXPECT_GT(differing(runs[0][0], runs[0][2], belowOverlay(3)), 100);
}
