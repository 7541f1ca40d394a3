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
// the scene itself finished is not enough, its last signal may still be under way.
class SceneLedger final : public platform::FenceKeeper::Syncs {
public:
    struct Sync {
        int scene = -1;
        int removed = 0;
    };

    void draw() { drawn = true; }
    void finishOne() { done = std::min(done + 1, queued); }
    void finishAll() { done = queued; }

    void* place() override
    {
        if (drawn)
            ++queued;
        drawn = false;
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
    void remove(void* sync) override { ++at(sync).removed; }

    // Scenes that still have a sync of ours, and every fault: a sync removed twice, a scene
    // whose every sync is gone before a later scene finished.
    std::set<int> held() const
    {
        std::set<int> scenes;
        for (const Sync& s : syncs)
            if (!s.removed)
                scenes.insert(s.scene);
        return scenes;
    }
    std::string faults() const
    {
        std::string out;
        const std::set<int> live = held();
        std::set<int> reported;
        for (const Sync& s : syncs) {
            if (s.removed > 1)
                out += "a sync on scene " + std::to_string(s.scene) + " removed twice; ";
            if (s.removed && !live.count(s.scene) && s.scene + 1 >= done && reported.insert(s.scene).second)
                out += "scene " + std::to_string(s.scene) + " let go with " + std::to_string(done) +
                       " finished; ";
        }
        return out;
    }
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

    std::vector<Sync> syncs;
    int queued = 0;   // scenes handed over, numbered from 0
    int done = 0;     // scenes 0 .. done-1 have finished
    bool drawn = false;
};

// Runs a script of single-letter steps on a keeper over `ledger`: d a draw, h a hold, e the
// frame's check, o one more scene finished, f every scene finished; blanks are for reading.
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
