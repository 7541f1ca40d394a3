#include "tests/app/AppFixture.h"

#include "platform/os/Clock.h"
#include "render/IndexBuffer.h"
#include "render/Renderer.h"
#include "render/VertexBuffer.h"
#include "render/VertexBufferFormat.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

std::atomic<std::int64_t> fakeNow{500000000000};

// Each frame moves the clock on (0.3 s in frames 1-5, 0.22 s after) and draws a known number of
// triangles: frame k (from 1) draws k + 2 degenerate ones.
class CountingMainPart : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void update(double dt) override
    {
        TestMainPart::update(dt);
        fakeNow += steps.size() <= 5 ? 300000000 : 220000000;
    }
    void render(EngineObject* requester, int pass) override
    {
        TestMainPart::render(requester, pass);
        const int triangles = renders + 2;
        SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
        VertexBufferFormat format;
        format.setTexCoordCount(0);
        vb->initialize(3, format, 0);
        SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
        ib->create(triangles * 3, false);
        if (int* p = ib->lockInt(0, -1, true)) {
            for (int i = 0; i < triangles * 3; ++i)
                p[i] = i % 3;
            ib->unLockInt(false);
        }
        renderer->drawIndexedTriangles(vb, ib, 0, -1);
    }
};

} // namespace

// The faces-drawn count starts again at every frame; frames per second is the count of frames
// since the last update divided by the time since then, updated once more than a second passed.
TEST_F(AppFixture, FacesDrawnPerFrameAndFramesPerSecondFromTheClock)
{
    const platform::ClockSource previous = platform::setClockSource([] { return fakeNow.load(); });
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new CountingMainPart(renderer); });
    Application::framesPerSecond = 0.0f;
    configure("");
    start();
    ASSERT_NE(TestMainPart::last, nullptr);

    // Render times from frame 1: 0, 0.3, 0.6, 0.9, 1.2 (frames 1-4 in 1.2 s: 4 / 1.2), then
    // 1.42, 1.64, 1.86, 2.08 (0.88 s since frame 5: no update) and 2.3 (frames 5-9 in 1.1 s).
    struct Step {
        int frame;
        float fps;
    };
    const Step steps[] = {{1, 0.0f}, {4, 0.0f}, {5, 4.0f / 1.2f}, {9, 4.0f / 1.2f}, {10, 5.0f / 1.1f}};
    int done = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        done += run(step.frame - done);
        ASSERT_EQ(done, step.frame);
        ASSERT_EQ(app->getFrameNumber(), step.frame);
        EXPECT_EQ(Application::getFacesDrawn(), step.frame + 2);
        EXPECT_NEAR(Application::framesPerSecond, step.fps, 1e-4f);
    }
    finish();
    platform::setClockSource(previous);
}
