#include "tests/support/GfxFixture.h"

#include "platform/gfx/FenceKeeper.h"

#include <dlfcn.h>
#include <chrono>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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

// The driver as the keeper sees it: scenes handed over in order and finished in order, and a
// sync on the newest scene handed over. A scene's fence is safe to let go once a later scene
// has finished (the rasteriser's threads leave a scene's signal before they take the next);
// the scene itself finished is not enough, its last signal may still be under way. The driver
// keeps the newest scene handed over as its last fence and drops it when it hands over the
// next: a scene with no sync of ours left is freed then.
class SceneLedger final : public platform::FenceKeeper::Syncs {
public:
    struct Sync {
        int scene = -1;
        int removed = 0;
    };

    void draw() { drawn = true; }
    // The driver hands over what was drawn by itself, with no sync: as a context goes away.
    void handOver()
    {
        if (drawn) {
            ++queued;
            freedNow(queued - 2); // no longer the driver's last
        }
        drawn = false;
    }
    void finishOne() { done = std::min(done + 1, queued); }
    void finishAll() { done = queued; }
    // From now on no sync can be placed (the driver is out of memory for one): place() hands
    // over what was drawn and gives none.
    void refuseSyncs() { refusing = true; }

    void* place() override
    {
        handOver();
        if (refusing)
            return nullptr;
        syncs.push_back(Sync{queued - 1, 0});
        return reinterpret_cast<void*>(syncs.size()); // 1-based: never null
    }
    bool finished(void* sync, bool wait) override
    {
        const int scene = at(sync).scene;
        if (wait)
            done = std::max(done, scene + 1);
        return scene < done;
    }
    void remove(void* sync) override
    {
        Sync& s = at(sync);
        if (++s.removed > 1)
            found += "a sync on scene " + std::to_string(s.scene) + " removed twice; ";
        freedNow(s.scene);
    }
    void waitForAll() override
    {
        handOver();
        done = queued;
    }

    // Scenes that still have a sync of ours.
    std::set<int> held() const
    {
        std::set<int> scenes;
        for (const Sync& s : syncs)
            if (!s.removed)
                scenes.insert(s.scene);
        return scenes;
    }
    // Every fault so far, each seen as it happened: a sync removed twice, a scene freed (every
    // sync of ours gone, and not the driver's last) before a later scene finished.
    const std::string& faults() const { return found; }
    bool idle() const { return done == queued; }
    size_t placed() const { return syncs.size(); }
    int removedTotal() const
    {
        int n = 0;
        for (const Sync& s : syncs)
            n += s.removed;
        return n;
    }

private:
    Sync& at(void* sync) { return syncs.at(reinterpret_cast<size_t>(sync) - 1); }
    void freedNow(int scene)
    {
        if (scene < 0 || scene == queued - 1 || scene + 1 < done || reported.count(scene))
            return;
        bool ours = false;
        for (const Sync& s : syncs)
            if (s.scene == scene) {
                if (!s.removed)
                    return;
                ours = true;
            }
        if (!ours)
            return;
        reported.insert(scene);
        found += "scene " + std::to_string(scene) + " freed with " + std::to_string(done) + " finished; ";
    }

    std::vector<Sync> syncs;
    int queued = 0;   // scenes handed over, numbered from 0
    int done = 0;     // scenes 0 .. done-1 have finished
    bool drawn = false;
    bool refusing = false;
    std::set<int> reported;
    std::string found;
};

// Runs a script of single-letter steps on a keeper over `ledger`: d a draw, h a hold, e the
// frame's check, o one more scene finished, f every scene finished, n no sync can be placed
// from here on; blanks are for reading.
// Returns the faults the ledger saw after any step.
std::string runKeeperScript(platform::FenceKeeper& keeper, SceneLedger& ledger, const std::string& script)
{
    std::string faults;
    for (const char step : script) {
        switch (step) {
        case 'd': ledger.draw(); break;
        case 'h': keeper.hold(); break;
        case 'e': keeper.endFrame(); break;
        case 'o': ledger.finishOne(); break;
        case 'f': ledger.finishAll(); break;
        case 'n': ledger.refuseSyncs(); break;
        default: continue;
        }
        const std::string now = ledger.faults();
        if (!now.empty() && faults.empty())
            faults = std::string("after step '") + step + "': " + now;
    }
    return faults;
}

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
        // The driver sets its sampler views again when the program changes, and looks then
        // for scenes drawing into them, the target left bound as much as one bound anew.
        {"changing the program while a sampled target stays bound", [&] {
             plainStates();
             device->setTexture(0, target);
             drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
             const uint32_t heldFirst = held();
             device->setTextureStageState(0, platform::TextureStageStateType::ColorOp, platform::TopSelectArg1);
             drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
             EXPECT_EQ(held(), heldFirst + 1) << "the draw under the first program, before the second";
             device->setTexture(0, nullptr);
             diffuseOnly();
         }},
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

// A draw with more primitives than a scene may bin goes in pieces, each scene handed over
// held before the driver would hand it over by itself; every primitive is drawn once, in
// order. Each triangle here adds 1 to one pixel's red: a pixel reads how many covered it.
// The target is one bin, where the driver takes at most 34,860 primitives in a draw of a fresh
// scene and the budget at least three quarters of that (SceneBudgetTest): 75,000 are more than
// two scenes take, and no more than three pieces of 26,145.
TEST_F(FenceKeeperTest, ADrawTooBigForASceneGoesInHeldPieces)
{
    device->setFlushInterval(60000.0);
    device->setRenderState(platform::RenderStateType::AlphaBlendEnable, 1);
    device->setRenderState(platform::RenderStateType::SrcBlend, platform::BlendOne);
    device->setRenderState(platform::RenderStateType::DestBlend, platform::BlendOne);
    device->clear(0, nullptr, platform::ClearTarget, 0xFF000000u, 1, 0);
    const uint32_t triangles = 75000;
    struct V {
        float x, y, z;
        uint32_t c;
    };
    // One small triangle over each pixel centre (in the fixture's drawRect terms, the middle
    // of the rectangle [x, x + 1) x [y, y + 1)).
    std::vector<V> vertices;
    for (uint32_t y = 0; y < m_height; ++y)
        for (uint32_t x = 0; x < m_width; ++x) {
            const float px = 2.0f * x / m_width - 1, py = 1 - 2.0f * y / m_height;
            const float dx = 0.6f / m_width, dy = 0.6f / m_height;
            for (const auto& c : {std::pair<float, float>{-dx, -dy}, {2 * dx, -dy}, {-dx, 2 * dy}})
                vertices.push_back(V{px + c.first, py + c.second, 0.5f, 0xFF010000u});
        }
    ASSERT_LE(vertices.size(), 65536u);
    const uint32_t pixels = m_width * m_height;
    std::vector<uint16_t> indices;
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint16_t k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(3 * (t % pixels) + k));
    const uint32_t before = held();
    draw(platform::PrimitiveType::TriangleList, vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(V),
         platform::fvf::Xyz | platform::fvf::Diffuse, indices);
    EXPECT_EQ(held(), before + 3) << "the clear's scene before the first piece (a full piece fills a scene), "
                                     "then the first piece's and the second's, each before the next";
    const std::vector<uint32_t> out = readBack();
    ASSERT_EQ(out.size(), pixels);
    for (uint32_t i = 0; i < pixels; ++i) {
        const uint32_t covered = triangles / pixels + (i < triangles % pixels ? 1 : 0);
        ASSERT_EQ((out[i] >> 16) & 0xFF, std::min<uint32_t>(covered, 255)) << "pixel " << i;
    }
}

// The budget starts again at every scene handed over: frames of small draws, far from a
// scene's size, hand over one scene each, at the present. (A budget kept across the hand-overs
// would fill after some hundred draws and then hand a scene over at every draw: no wrong pixel,
// only a slower frame.)
TEST_F(FenceKeeperTest, SmallDrawsHandOverOnlyAtThePresent)
{
    device->setFlushInterval(60000.0);
    device->present();
    const uint32_t start = held();
    const uint32_t frames = 60, draws = 20;
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t i = 0; i < draws; ++i)
            drawRect(float(i), 0, float(i) + 4, 4, 0.5f, 0xFFFFFFFFu);
        device->present();
    }
    EXPECT_EQ(held() - start, frames);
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

// Where no sync can be placed, the keeper proves its scenes done by GL's wait for everything
// handed over: once it returns, the scene drawn last has finished, so a sync placed then (on
// that scene, nothing drawn since) is found finished without waiting. The scene, a few hundred
// million blended pixels, takes the rasteriser far longer than the moment between two calls: a
// wait that only handed it over would find it unfinished.
TEST_F(FenceKeeperTest, GlsWaitForEverythingReturnsWithTheLastSceneFinished)
{
    device->setFlushInterval(60000.0);
    platform::Surface* bigLevel = nullptr;
    platform::Texture* big = makeRenderTarget(3840, 2160, platform::Format::X8R8G8B8, &bigLevel);
    ASSERT_NE(big, nullptr);
    device->setRenderTarget(bigLevel, nullptr);
    device->setRenderState(platform::RenderStateType::AlphaBlendEnable, 1);
    device->setRenderState(platform::RenderStateType::SrcBlend, platform::BlendOne);
    device->setRenderState(platform::RenderStateType::DestBlend, platform::BlendOne);
    for (int i = 0; i < 32; ++i)
        drawRect(0, 0, 3840, 2160, 0.5f, 0xFF010101u);
    platform::FenceKeeper::Syncs& gl = platform::FenceKeeper::glSyncs();
    gl.waitForAll();
    void* last = gl.place();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(gl.finished(last, false)) << "the wait returned before the scene drawn last had finished";
    gl.remove(last);
    device->setRenderTarget(back, backDepth);
    bigLevel->release();
    big->release();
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

// The scenes the driver hands over by itself, in the middle of a draw, made to happen under
// the probe: each path's scenes are counted as the rasteriser finishes them and must all have
// been held (a scene held twice counts once; the last scene's count may still be on its way
// when the wait for it returns, so two more are allowed).
TEST_F(FenceRaceChild, DriverFlushesUnderTheProbe)
{
    if (!std::getenv("ENGINE_FENCE_RACE_CHILD"))
        GTEST_SKIP() << "runs only as the child of FenceKeeperTest.ScenesTheDriverHandsOverAreHeld";
    using Count = int (*)();
    const auto lockedDestroys = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "fenceRaceProbeLockedDestroys"));
    const auto scenes = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "fenceRaceProbeScenes"));
    ASSERT_NE(lockedDestroys, nullptr) << "the probe is not loaded";
    ASSERT_NE(scenes, nullptr) << "the probe is not loaded";
    device->setFlushInterval(60000.0);

    // A grid of small triangles over the target, each covering a few pixels, repeated: 400,000
    // of them in one draw bin more than a scene takes.
    struct V {
        float x, y, z;
        uint32_t c;
    };
    std::vector<V> grid;
    for (int y = 0; y <= 24; ++y)
        for (int x = 0; x <= 32; ++x)
            grid.push_back(V{x / 16.0f - 1.0f, y / 12.0f - 1.0f, 0.5f, 0xFF406080u});
    std::vector<uint16_t> triangles;
    while (triangles.size() < 3 * 400000)
        for (uint16_t y = 0; y < 24; ++y)
            for (uint16_t x = 0; x < 32; ++x)
                for (const uint16_t i : {uint16_t(y * 33 + x), uint16_t(y * 33 + x + 1), uint16_t(y * 33 + x + 33)})
                    triangles.push_back(i);
    // On a full-size target a primitive may reach every bin, and the budget counts each (2,040
    // at 3,840 x 2,160). Thin triangles across the whole width, each over the edge between two
    // rows of bins, reach 120 of them while covering few pixels. A budget that left the bins
    // out would let some 30,000 of them into a piece, more than the driver bins in a scene: it
    // would hand each draw of 60,000 over twice by itself. (At 1,920 x 1,080 such triangles
    // reach 60 bins, and 30,000 of them fit a scene.)
    const uint32_t fullWidth = 3840, fullHeight = 2160;
    platform::Surface* fullLevel = nullptr;
    platform::Texture* full = makeRenderTarget(fullWidth, fullHeight, platform::Format::X8R8G8B8, &fullLevel);
    ASSERT_NE(full, nullptr);
    std::vector<V> slivers;
    for (uint32_t edge = 64; edge < fullHeight; edge += 64) {
        // A wedge from 2 pixels thick at the left side to a point at the right, halved by the edge.
        const float y = 1 - 2.0f * edge / fullHeight, dy = 2.0f / fullHeight;
        slivers.push_back(V{-1, y - dy, 0.5f, 0xFF406080u});
        slivers.push_back(V{-1, y + dy, 0.5f, 0xFF406080u});
        slivers.push_back(V{1, y, 0.5f, 0xFF406080u});
    }
    std::vector<uint16_t> sliverTriangles;
    for (uint32_t t = 0; t < 60000; ++t)
        for (uint16_t k = 0; k < 3; ++k)
            sliverTriangles.push_back(static_cast<uint16_t>(3 * (t % (slivers.size() / 3)) + k));
    struct Path {
        const char* what;
        std::function<void()> act;
        int times;
    };
    const Path paths[] = {
        {"a program change while a sampled target stays bound",
         [&] {
             // Scenes into the target, then the back buffer samples it under two programs.
             device->setRenderTarget(targetLevel, nullptr);
             device->setFlushInterval(1e-9);
             for (int k = 0; k < 6; ++k)
                 drawRect(0, 0, 30, 20, 0.5f, 0xFF204060u);
             device->setFlushInterval(60000.0);
             device->setRenderTarget(back, backDepth);
             drawRect(0, 0, 4, 4, 0.5f, 0xFF000000u);
             plainStates();
             device->setTexture(0, target);
             drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
             device->setTextureStageState(0, platform::TextureStageStateType::ColorOp, platform::TopSelectArg1);
             drawRect(10, 0, 20, 10, 0.5f, 0xFFFFFFFFu);
             device->setTexture(0, nullptr);
             diffuseOnly();
         },
         6},
        {"a draw of more than a scene takes",
         [&] {
             draw(platform::PrimitiveType::TriangleList, grid.data(), static_cast<uint32_t>(grid.size()), sizeof(V),
                  platform::fvf::Xyz | platform::fvf::Diffuse, triangles);
         },
         6},
        {"a draw of more than a scene takes, on a full-size target",
         [&] {
             device->setRenderTarget(fullLevel, nullptr);
             draw(platform::PrimitiveType::TriangleList, slivers.data(), static_cast<uint32_t>(slivers.size()),
                  sizeof(V), platform::fvf::Xyz | platform::fvf::Diffuse, sliverTriangles);
             device->setRenderTarget(back, backDepth);
         },
         3},
    };
    for (const Path& path : paths) {
        device->present();
        device->finish();
        const int scenesBefore = scenes();
        const uint32_t heldBefore = held();
        for (int i = 0; i < path.times; ++i) {
            path.act();
            device->present();
        }
        device->finish();
        const int handed = scenes() - scenesBefore;
        const int heldNow = static_cast<int>(held() - heldBefore);
        EXPECT_LE(handed, heldNow + 2) << path.what;
        std::printf("%s: %d scenes, %d held\n", path.what, handed, heldNow);
    }
    fullLevel->release();
    full->release();
    destroyDevice();
    EXPECT_EQ(lockedDestroys(), 0) << "mutexes destroyed while a thread held them";
    std::printf("locked destroys: %d\n", lockedDestroys());
}

// Runs a FenceRaceChild case in a child process under the probe, its rasteriser threads kept
// 300 us in each fence's signal; returns what it printed, and fails unless it passed.
std::string runUnderFenceProbe(const char* filter)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    const std::string command = std::string("ENGINE_FENCE_RACE_CHILD=1 ENGINE_RACE_US=300 LD_PRELOAD='") +
                                FENCE_RACE_PROBE + "' '" + self + "' --gtest_filter=" + filter + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    EXPECT_NE(child, nullptr);
    if (!child)
        return "";
    std::string out;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, child))
        out.append(buffer, got);
    const int status = pclose(child);
    EXPECT_EQ(status, 0) << out;
    return out;
}

TEST_F(FenceKeeperTest, NoFenceIsFreedUnderTheRasteriser)
{
    const std::string out = runUnderFenceProbe("FenceRaceChild.DrawsUnderTheProbe");
    EXPECT_NE(out.find("locked destroys: 0\n"), std::string::npos) << out;
}

TEST_F(FenceKeeperTest, ScenesTheDriverHandsOverAreHeld)
{
    const std::string out = runUnderFenceProbe("FenceRaceChild.DriverFlushesUnderTheProbe");
    EXPECT_NE(out.find("locked destroys: 0\n"), std::string::npos) << out;
}

// The release rule itself, on scripted scenes: what a finished marker proves done is let go,
// the marker's own scene and everything after it stays, an unfinished marker lets go of
// nothing. Every sync placed is removed once, after the device goes away.
TEST(FenceKeeperRule, LetsGoOfWhatALaterFinishedSceneProves)
{
    struct Case {
        const char* what;
        const char* script;
        std::set<int> held;
    };
    const Case cases[] = {
        {"nothing drawn, nothing held", "e e", {}},
        {"no marker yet: the first check only sets one", "dh dh e", {0, 1}},
        {"a marker not finished lets go of nothing", "dh dh e dh e dh e", {0, 1, 2, 3}},
        {"the scenes before it finished, the marker not", "dh dh dh e oo e", {0, 1, 2}},
        {"the marker finished: the scenes before it go, its own stays", "dh dh dh e f e", {2}},
        {"its own scene waits for the next marker", "dh e f e", {0}},
        {"the next marker, finished, lets it go", "dh e f e dh f e e", {1}},
        {"scenes drawn after the marker stay", "dh e dh dh f e", {0, 1, 2}},
        {"and go once the newer marker finishes", "dh e dh dh f e f e", {2}},
        {"a marker that finishes late still counts", "dh dh e dh e dh e f e", {1, 2, 3}},
        {"a hold with nothing drawn refers to the last scene", "dh h e f e", {0}},
    };
    for (const Case& c : cases) {
        SceneLedger ledger;
        platform::FenceKeeper keeper(&ledger);
        EXPECT_EQ(runKeeperScript(keeper, ledger, c.script), "") << c.what;
        EXPECT_EQ(ledger.held(), c.held) << c.what;
        keeper.releaseAll();
        EXPECT_TRUE(ledger.idle()) << c.what << ": the device went away before its drawing ended";
        EXPECT_EQ(keeper.heldCount(), 0u) << c.what;
        EXPECT_EQ(ledger.removedTotal(), static_cast<int>(ledger.placed())) << c.what << ": a sync not removed once";
    }
}

// The device going away lets go of every fence by the same rule, waiting where a frame would
// not: what it drew since the last hold is handed over and waited for first (the driver would
// hand it over as the context goes, and drop the newest held fence there), and no fence goes
// before a later scene has finished. Every scene handed over has finished; every sync placed is
// removed once.
TEST(FenceKeeperRule, TheDeviceGoingAwayLetsGoOnlyOfWhatALaterFinishedSceneProves)
{
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"nothing ever drawn", ""},
        {"drawn, never held", "d"},
        {"held, none finished", "dh dh e"},
        {"held, all finished", "dh dh f e"},
        {"a finished marker on the newest", "dh e f e"},
        {"drawn since the last hold", "dh e d"},
        {"drawn since, the marker unfinished", "dh dh e dh e d"},
        {"drawn since, all held finished", "dh dh f e d"},
        {"a hold with nothing drawn last", "dh dh e h"},
        // No marker can be placed at the release: the wait is for every scene handed over.
        {"no sync at the release, none finished", "dh dh e n"},
        {"no sync at the release, the marker unfinished, drawn since", "dh dh e dh e d n"},
        {"no sync at the release, a held scene not the driver's last", "dh dh e n d"},
    };
    for (const Case& c : cases) {
        SceneLedger ledger;
        platform::FenceKeeper keeper(&ledger);
        EXPECT_EQ(runKeeperScript(keeper, ledger, c.script), "") << c.what;
        keeper.releaseAll();
        EXPECT_EQ(ledger.faults(), "") << c.what << ": at the release";
        ledger.handOver(); // the context goes
        EXPECT_EQ(ledger.faults(), "") << c.what << ": as the context goes";
        EXPECT_TRUE(ledger.idle()) << c.what << ": the device went away before its drawing ended";
        EXPECT_EQ(keeper.heldCount(), 0u) << c.what;
        EXPECT_EQ(ledger.removedTotal(), static_cast<int>(ledger.placed())) << c.what << ": a sync not removed once";
    }
}

// Drawing that never presents: once kMaxHeld are held the keeper waits for its marker, lets go
// of what that proves, and never holds more; nothing is let go early on the way.
TEST(FenceKeeperRule, WaitsOnlyWhenTheMostAreHeld)
{
    SceneLedger ledger;
    platform::FenceKeeper keeper(&ledger);
    size_t most = 0;
    std::string faults;
    for (size_t i = 0; i < 3 * platform::FenceKeeper::kMaxHeld && faults.empty(); ++i) {
        const size_t before = keeper.heldCount();
        ledger.draw();
        keeper.hold();
        most = std::max(most, keeper.heldCount());
        if (keeper.heldCount() <= before) // something was let go
            faults = ledger.faults();
    }
    EXPECT_EQ(faults, "");
    EXPECT_LE(most, platform::FenceKeeper::kMaxHeld);
    EXPECT_LT(keeper.heldCount(), platform::FenceKeeper::kMaxHeld) << "the wait let go of nothing";
    keeper.releaseAll();
    EXPECT_EQ(ledger.removedTotal(), static_cast<int>(ledger.placed()));
}
