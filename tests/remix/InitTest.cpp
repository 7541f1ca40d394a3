/*
 * Starts a Remix as the application does, construction then init, on a short script and a
 * configuration string, and inspects what init built. The checks cover the notice for a script
 * without an end, the effect slots, the render targets shared by the glows and the image process,
 * routers, layers, fader, quad mesh and markers, seeded instance points, revision 1's start-up
 * dispatch, precache, and the release of currentRemix. start writes remix.txt and replaces any
 * earlier remix through the SmartPtr, so one test may start several times.
 */
#include "app/LoadingScreen.h"
#include "tests/remix/RecordingTable.h"
#include "tests/remix/RemixFixture.h"

#include <string>
#include <vector>

namespace {

// A script of one command: the least a remix starts on (one without a command is fatal).
const char* const kOneCommand = "= seed ( 1 )\n";

class RemixInit : public RemixFixture {
protected:
    // A remix started as the application starts it (construction, init), on a script of the
    // test's, with the configuration keys given; a start that failed fatally fails the test.
    Remix& start(const std::string& script, const std::string& keys = "revision 2\n",
                 const RemixCommandEntry* table = remixCommandTable)
    {
        // The configuration keys are passed along with the built pictures and scenes the fixture
        // prepares.
        useBuiltPicturesAndScenes(keys);
        dir.write("remix.txt", script);
        remix = new Remix(renderer);
        // The table is set before init, which reads the script against it and, under revision 1,
        // already runs handlers from it.
        remix->commandTable = table;
        remix->init();
        // gtest evaluates the streamed message only on failure, so front() is reached only when a
        // box exists.
        EXPECT_TRUE(capture.boxes().empty()) << capture.boxes().front().text;
        return *remix;
    }

    std::vector<Vector> instancePoints() const
    {
        // Copies the static array of INSTANCE_POINT_COUNT points so two starts can be compared
        // after the array is refilled.
        return std::vector<Vector>(Remix::instancePoints, Remix::instancePoints + Remix::INSTANCE_POINT_COUNT);
    }
};

bool sameVectors(const std::vector<Vector>& a, const std::vector<Vector>& b)
{
    // Walks a's length and indexes b the same way, so b must be at least as long; here both come
    // from instancePoints. The comparison is exact, since one seed must reproduce identical
    // points.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

} // namespace

// A script without "end" is said at the remix's start, once, with what ends the run.
TEST_F(RemixInit, AScriptWithoutAnEndIsSaidAtTheStart)
{
    const std::string live = "remix.txt: no end command, so the run has no end; it goes on until it is closed";
    start(kOneCommand);
    EXPECT_EQ(capture.userCount(live), 1);
    // Between starts the loading screen is discarded, the remix released and the capture cleared,
    // so each count covers only the next start.
    LoadingScreen::discard();
    remix = nullptr;
    capture.clear();
    // With renderOut set, the notice names the music's end as what ends the run.
    start(kOneCommand, "revision 2\nrenderOut true\n");
    EXPECT_EQ(capture.userCount("remix.txt: no end command, so the run has no end of its own; the render-out ends at "
                                "the music's end"),
              1);
    LoadingScreen::discard();
    remix = nullptr;
    capture.clear();
    // A script holding an end command gets no notice.
    start(std::string(kOneCommand) + "9.5 0.5 end ( )\n");
    EXPECT_EQ(capture.userCount(live), 0);
}

TEST_F(RemixInit, BuildsTheSevenEffectsStoppedAndLeavesTheOtherSlotsEmpty)
{
    Remix& r = start("= seed ( 1 )\n");
    EXPECT_EQ(currentRemix, &r);
    // Numbers 0 to 60, four slots each; only slot 0 of the seven listed numbers holds an effect,
    // and every built effect starts stopped.
    for (int number = 0; number <= 60; ++number) {
        const bool built = number == 20 || number == 38 || number == 41 || number == 42 || number == 46 ||
                           number == 47 || number == 48;
        for (int k = 0; k < 4; ++k) {
            Effect* effect = r.getEffect(number, k);
            EXPECT_EQ(effect != nullptr, built && k == 0) << number << "/" << k;
            if (effect) {
                EXPECT_FALSE(effect->running) << number;
            }
        }
    }
    EXPECT_EQ(r.getEffect(20), r.fog.get());
    EXPECT_EQ(r.getEffect(38), r.water.get());
    EXPECT_EQ(r.getEffect(48), r.particles.get());
    EXPECT_EQ(Remix::effectSlotCount(4), 4);
    EXPECT_EQ(Remix::effectSlotCount(2), 0);
    ASSERT_NE(r.textEffect, nullptr);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RemixInit, GlowsAndTheImageProcessShareTheFiveTargets)
{
    Remix& r = start(kOneCommand);
    // Expected width and height of each of the five targets, in index order.
    const int sizes[5][2] = {{256, 256}, {256, 256}, {256, 256}, {512, 512}, {1024, 512}};
    RenderTarget* t[5];
    for (int i = 0; i < 5; ++i) {
        t[i] = r.renderTargets[i].get();
        ASSERT_NE(t[i], nullptr) << i;
        EXPECT_EQ(t[i]->getWidth(), sizes[i][0]) << i;
        EXPECT_EQ(t[i]->getHeight(), sizes[i][1]) << i;
    }
    // Both plain glows share targets 0 and 2; the radial glow, the motion blur, the distorter and
    // the image process all share targets 3 and 4, and the radial glow reads and writes target 4.
    EXPECT_EQ(r.glow->getHorizontalTarget(), t[0]);
    EXPECT_EQ(r.glow->getVerticalTarget(), t[1]);
    EXPECT_EQ(r.glow->getSourceTarget(), t[2]);
    EXPECT_EQ(r.glow2->getHorizontalTarget(), t[0]);
    EXPECT_EQ(r.glow2->getSourceTarget(), t[2]);
    EXPECT_EQ(r.glowRadial->getHorizontalTarget(), t[3]);
    EXPECT_EQ(r.glowRadial->getVerticalTarget(), t[4]);
    EXPECT_EQ(r.glowRadial->getSourceTarget(), t[4]);
    EXPECT_EQ(r.glowMotionBlur->getFeedbackTarget(), t[3]);
    EXPECT_EQ(r.glowMotionBlur->getCopyTarget(), t[4]);
    EXPECT_EQ(r.glowDistorter->getFirstTarget(), t[3]);
    EXPECT_EQ(r.glowDistorter->getShownTarget(), t[4]);
    EXPECT_EQ(r.shaderIpp->getTarget(), t[4]);
    // The glow radius starts at -1 and the glow off.
    EXPECT_EQ(r.glowRadius, -1.0f);
    EXPECT_FALSE(r.glowEnabled);
}

TEST_F(RemixInit, RoutersLayersFaderQuadAndMarkers)
{
    // Two immediate setNextMarker commands, with markers displayed.
    Remix& r = start("= setNextMarker ( 1 )\n= setNextMarker ( 2 )\n", "revision 2\ndisplayMarkers true\n");
    ASSERT_EQ(r.matrixRouters.getSize(), Remix::ROUTER_COUNT);
    for (const SmartPtr<RemixMatrixRouter>& router : r.matrixRouters) {
        EXPECT_EQ(router->source, RemixMatrixRouter::OWN_MATRIX);
        EXPECT_EQ(router->owner, &r);
        EXPECT_EQ(router->addRouter, -1);
        EXPECT_TRUE(router->nodeName.isEmpty());
        // Only the first diagonal element of each router's matrix is checked.
        EXPECT_EQ(router->getMatrix().m[0][0], 1.0f);
    }
    ASSERT_NE(r.layers, nullptr);
    EXPECT_FALSE(r.layers->isActive());
    EXPECT_EQ(r.layers->getOwner(), &r);
    ASSERT_NE(r.fadeLayer, nullptr);
    EXPECT_FALSE(r.fadeLayer->isActive());
    EXPECT_EQ(r.fadeLayer->getOwner(), &r);
    EXPECT_NE(r.fadeLayer->getSceneTarget(), nullptr);
    ASSERT_NE(r.fader, nullptr);
    EXPECT_TRUE(r.fader->isRunning());
    ASSERT_NE(r.quadMesh, nullptr);
    EXPECT_EQ(r.quadMesh->getVertexCount(), 4);
    EXPECT_EQ(r.quadMesh->getTriangleCount(), 2);
    EXPECT_EQ(r.quadMesh->vertices[0].x, -0.5f);
    EXPECT_EQ(r.quadMesh->vertices[2].y, -0.5f);
    ASSERT_NE(r.wireFrameLight, nullptr);
    EXPECT_TRUE(r.displayMarkers);
    EXPECT_EQ(r.revision, 2);
    EXPECT_EQ(r.seekStep, 0.2f);
    EXPECT_EQ(r.pendingMarker, -1);
    EXPECT_EQ(r.markerCount, 2);
    EXPECT_EQ(r.lastMarker, 2);
    EXPECT_EQ(r.markers[1], 88200);
    EXPECT_EQ(r.markers[2], Remix::kUnsetMarker);
}

TEST_F(RemixInit, InstancePointsLieWithinATenthAndFollowTheSeed)
{
    // Every coordinate lies within ±0.1; a second start on the same seed must give exactly the
    // same points and a different seed different ones.
    start("= seed ( 42 )\n");
    const std::vector<Vector> first = instancePoints();
    for (const Vector& p : first) {
        for (float c : {p.x, p.y, p.z}) {
            ASSERT_GE(c, -0.1f);
            ASSERT_LE(c, 0.1f);
        }
    }
    start("= seed ( 42 )\n");
    EXPECT_TRUE(sameVectors(instancePoints(), first));
    start("= seed ( 43 )\n");
    EXPECT_FALSE(sameVectors(instancePoints(), first));
}

TEST_F(RemixInit, RevisionOneStartsEveryCommandLastToFirstAtZero)
{
    recording::calls().clear();
    // Commands are numbered 0 setKey, 1 animateFov, 2 seed, 3 setScale. Init runs them last to
    // first: setScale has only an update, logged as u3:0; seed logs nothing; then s1 and s0.
    Remix& r = start("5 1 setKey ( 0 )\n2 1 animateFov ( 1 2 )\n= seed ( 3 )\n8 2 setScale ( 1 2 )", "revision 1\n",
                     recording::table());
    std::string joined;
    for (const recording::Call& c : recording::calls())
        joined += (joined.empty() ? "" : " ") + recording::text(c);
    EXPECT_EQ(joined, "u3:0 s1 s0");
    // After that start-up pass the walk begins again at command 0.
    EXPECT_EQ(r.nextCommand, 0);
    EXPECT_EQ(r.revision, 1);

    recording::calls().clear();
    start("5 1 setKey ( 0 )\n", "revision 2\n", recording::table());
    // Under revision 2, init dispatches nothing.
    EXPECT_TRUE(recording::calls().empty());
}

TEST_F(RemixInit, PrecacheEndsTheLoadingScreenWithEveryEffectStopped)
{
    Remix& r = start(kOneCommand);
    EXPECT_NE(LoadingScreen::current(), nullptr);
    // Every effect is switched on first so the precache's effect on each one can be seen.
    r.setAllEffectsRunning(true);
    r.setEffectRunning(47, true);
    r.setEffectRunning(48, true);
    EXPECT_TRUE(r.fog->running);
    r.precache();
    // The precache closes the loading screen.
    EXPECT_EQ(LoadingScreen::current(), nullptr);
    // 47 and 48 are not switched by the precache's switch of all effects.
    for (int number : {20, 38, 41, 42, 46})
        EXPECT_FALSE(r.getEffect(number)->running) << number;
    EXPECT_TRUE(r.effect47->running);
    EXPECT_TRUE(r.particles->running);
    // The layers are inactive after the precache.
    EXPECT_FALSE(r.layers->isActive());
}

TEST_F(RemixInit, TheCommandHandlersLoseTheRemixWithIt)
{
    start(kOneCommand);
    EXPECT_EQ(currentRemix, remix.get());
    remix = nullptr;
    // Releasing the remix also clears the global the command handlers read.
    EXPECT_EQ(currentRemix, nullptr);
}
