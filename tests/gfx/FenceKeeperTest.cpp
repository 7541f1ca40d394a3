#include "tests/support/GfxFixture.h"

#include "platform/gfx/FenceKeeper.h"

#include <dlfcn.h>
#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>

// The software rasteriser frees a scene's fence when the last reference to it goes, and its
// drivers let go of references on an unlocked look at the fence's count: a rasteriser thread
// may still hold the fence's mutex then. The device holds every scene it hands over until a
// later frame has finished (FenceKeeper), so no look of the driver's frees a fence.

namespace {

class FenceKeeperTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
        device->setRenderState(platform::RenderStateType::ZEnable, 0);
        target = makeRenderTarget(64, 48, platform::Format::X8R8G8B8, &targetLevel);
        boundTargets(&back, &backDepth);
    }
    void TearDown() override
    {
        for (platform::Surface* s : {targetLevel, back, backDepth})
            if (s)
                s->release();
        if (target)
            target->release();
        GfxFixture::TearDown();
    }

    uint32_t held() const { return device->stats().scenesHeld; }

    // A frame: a few draws into the texture target, then into the back buffer, then present.
    // With `work`, the drawing thread spends that long between draws, as a program does; the
    // rasteriser then finishes scenes while the next are queued.
    void frame(uint32_t draws, std::chrono::microseconds work = std::chrono::microseconds(0))
    {
        const auto drawRect = [&](float x0, float y0, float x1, float y1, float z, uint32_t argb) {
            GfxFixture::drawRect(x0, y0, x1, y1, z, argb);
            for (const auto until = std::chrono::steady_clock::now() + work; std::chrono::steady_clock::now() < until;)
                ;
        };
        device->setRenderTarget(targetLevel, nullptr);
        device->clear(0, nullptr, platform::ClearTarget, 0xFF000000u, 1, 0);
        for (uint32_t i = 0; i < draws; ++i)
            drawRect(float(i), 0, 30, 20, 0.5f, 0xFF204060u);
        device->setRenderTarget(back, backDepth);
        device->clear(0, nullptr, platform::ClearTarget, 0xFF000000u, 1, 0);
        for (uint32_t i = 0; i < draws; ++i)
            drawRect(0, float(i), 20, 30, 0.5f, 0xFF604020u);
        device->present();
    }

    platform::Texture* target = nullptr;
    platform::Surface* targetLevel = nullptr;
    platform::Surface* back = nullptr;
    platform::Surface* backDepth = nullptr;
};

class FenceRaceChild : public FenceKeeperTest {};

} // namespace

// A scene is held where the device hands it over: at a change of target after drawing, at a
// paced flush, at the present; a change of target with nothing drawn holds nothing.
TEST_F(FenceKeeperTest, EverySceneHandedOverIsHeld)
{
    device->setFlushInterval(60000.0);
    device->present();
    const uint32_t start = held();

    device->setRenderTarget(targetLevel, nullptr);
    device->setRenderTarget(back, backDepth);
    EXPECT_EQ(held(), start) << "nothing was drawn";

    drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
    device->setRenderTarget(targetLevel, nullptr);
    EXPECT_EQ(held(), start + 1) << "the back buffer's scene, at the change of target";
    drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
    device->present();
    EXPECT_EQ(held(), start + 2) << "the target's scene, at the present";

    device->setFlushInterval(1e-9);
    drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
    drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(held(), start + 4) << "a scene at each paced flush";
}

// The driver also flushes by itself before it samples a target a queued scene drew into,
// before it copies into a texture, and before it reads pixels back: the device hands the scene
// drawn so far over first, so that it is held too.
TEST_F(FenceKeeperTest, ScenesTheDriverWouldFlushItselfAreHeldFirst)
{
    device->setFlushInterval(60000.0);
    platform::Texture* picture = makeTexture(4, 4, platform::Format::X8R8G8B8, std::vector<uint32_t>(16, 0xFF808080u));
    ASSERT_NE(picture, nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    std::vector<uint32_t> pixels(64 * 48);
    const Case cases[] = {
        {"sampling a target drawn into", [&] {
             plainStates(); // stage 0 reads its texture
             device->setTexture(0, target);
             drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
             device->setTexture(0, nullptr);
             diffuseOnly();
         }},
        {"copying into a texture", [&] {
             platform::LockedRect lr{};
             picture->lockRect(0, &lr, nullptr, 0);
             picture->unlockRect(0);
         }},
        {"reading pixels back", [&] { readBack(); }},
    };
    for (const Case& c : cases) {
        device->setRenderTarget(targetLevel, nullptr);
        drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
        device->setRenderTarget(back, backDepth);
        drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
        const uint32_t before = held();
        c.act();
        EXPECT_GE(held(), before + 1) << c.what;
    }
    picture->release();
}

// Held fences are let go once a later frame has finished: over many frames they stay as few
// as two frames hand over, and a device that goes away lets go of all.
TEST_F(FenceKeeperTest, FencesAreLetGoOnceALaterFrameHasFinished)
{
    device->setFlushInterval(1e-9);
    uint32_t most = 0;
    for (int i = 0; i < 40; ++i) {
        frame(3);
        device->finish(); // the frame is drawn: the next present's check finds its marker done
        most = std::max(most, device->stats().fencesHeldNow);
    }
    const uint32_t perFrame = (held() + 39) / 40;
    EXPECT_GT(held(), 40u * 6);
    EXPECT_LE(most, 3 * perFrame) << "held fences pile up";
    EXPECT_GT(device->stats().fencesHeldNow, 0u) << "the newest frame's stay held";
}

// Drawing that never presents does not pile fences up without end either.
TEST_F(FenceKeeperTest, DrawingWithoutPresentsHoldsABoundedNumber)
{
    device->setFlushInterval(1e-9);
    const uint32_t start = held();
    uint32_t most = 0;
    while (held() - start < 2 * platform::FenceKeeper::kMaxHeld + 10) {
        drawRect(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu);
        most = std::max(most, device->stats().fencesHeldNow);
    }
    EXPECT_LE(most, platform::FenceKeeper::kMaxHeld);
}

// The race itself, made likely: in a child process the probe (tests/probe/FenceRaceProbe.c)
// keeps each rasteriser thread 300 us inside a fence's signal, with the mutex held, and counts
// every mutex destroyed while locked. Frames of many scenes, paced flushes after every draw
// and read-backs as render-out makes them: the driver's looks at finished fences come often.
TEST_F(FenceRaceChild, DrawsUnderTheProbe)
{
    if (!std::getenv("ENGINE_FENCE_RACE_CHILD"))
        GTEST_SKIP() << "runs only as the child of FenceKeeperTest.NoFenceIsFreedUnderTheRasteriser";
    using Count = int (*)();
    const auto lockedDestroys = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "fenceRaceProbeLockedDestroys"));
    ASSERT_NE(lockedDestroys, nullptr) << "the probe is not loaded";

    device->setFlushInterval(1e-9);
    std::vector<uint32_t> pixels(64 * 48);
    for (int i = 0; i < 60; ++i) {
        frame(6, std::chrono::microseconds(500));
        if (device->startRead(back) == platform::HResult::Ok && device->pendingReads() > 1)
            device->finishRead(pixels.data(), 64, 48);
    }
    while (device->pendingReads() > 0)
        device->finishRead(pixels.data(), 64, 48);
    destroyDevice();
    EXPECT_EQ(lockedDestroys(), 0) << "mutexes destroyed while a thread held them";
    std::printf("locked destroys: %d\n", lockedDestroys());
}

TEST_F(FenceKeeperTest, NoFenceIsFreedUnderTheRasteriser)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string command = std::string("ENGINE_FENCE_RACE_CHILD=1 ENGINE_RACE_US=300 LD_PRELOAD='") +
                                FENCE_RACE_PROBE + "' '" + self +
                                "' --gtest_filter=FenceRaceChild.DrawsUnderTheProbe 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, child))
        out.append(buffer, got);
    const int status = pclose(child);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("locked destroys: 0\n"), std::string::npos) << out;
}
