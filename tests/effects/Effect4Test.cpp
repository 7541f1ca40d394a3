#include "effects/Effect4.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/Approx.h"
#include "tests/effects/MeshSummary.h"
#include "tests/effects/SpyQueries.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class Effect4Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("pointers", 16, 16, 0xFFFFFFFFu);
    }
    SmartPtr<Effect4> make(float p = 0.0f)
    {
        SmartPtr<Effect4> e = new Effect4(renderer);
        e->init(p);
        spy->name(e.get(), "effect4");
        spy->name(e->texture.get(), "pointers");
        return e;
    }
    // An effect whose path is made anew from the next call on (as after its init, but before
    // the first trail asked for points).
    SmartPtr<Effect4> emptyPath(float p)
    {
        SmartPtr<Effect4> e = make(p);
        e->pathCount = 0;
        e->path.setSize(0);
        e->direction.set(0.0f, 0.0f, -1.0f);
        return e;
    }
};

bool closeTo(const Vector& a, const Vector& b, float tolerance = 1e-3f)
{
    return approx::near(a, b, tolerance);
}

std::string text(const Vector& v)
{
    return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Init and the meshes

TEST_F(Effect4Test, InitSettingsAndTheFirstTrail)
{
    SmartPtr<Effect4> e = make(0.25f);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_EQ(e->distance, 0.0f);
    EXPECT_NEAR(e->phase, 0.25f * 2.0f * 3.1415927f * 3.0f + 0.25f, 1e-5f);
    EXPECT_NEAR(e->rates[3], 0.33f, 1e-7f);
    EXPECT_TRUE(e->texture);

    // At distance 0: two rings of four corners, eight triangles, sixteen texture vertices.
    EXPECT_EQ(MeshSummary::of(*e->tube), (MeshSummary{8, 8, 8, 1, true, true, false}));
    EXPECT_EQ(e->tube->getTextureVertexSet(0)->getCount(), 16);
    EXPECT_EQ(e->tube->getTextureTriangleSet(0)->getCount(), 8);
    EXPECT_EQ(MeshSummary::of(*e->head), (MeshSummary{10, 10, 14, 1, true, true, false}));
    EXPECT_EQ(e->head->getTextureVertexSet(0)->getCount(), 26);
    EXPECT_TRUE(e->head->getMeshDisplay());
    EXPECT_TRUE(e->tubeDirty);
    // The last ring's frame carries the head: at the path's start, looking along the path.
    EXPECT_TRUE(closeTo(e->headTransform.getTranslation(), Vector(0.0f, 0.0f, 0.0f)));
}

TEST_F(Effect4Test, HeadOutlinesAndTextureCoordinates)
{
    SmartPtr<Effect4> e = make();
    Mesh& head = *e->head;
    const float x[5] = {-14.8907f, 0.0f, 5.1093f, 4.8907f, -4.8907f};
    const float z[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 5; ++i) {
            const Vector expected(x[i], k == 0 ? 1.0396f : -1.0396f, i == 1 ? 60.0f : z[i]);
            EXPECT_TRUE(closeTo(head.getVertex(5 * k + i), expected)) << 5 * k + i << ": " << text(head.getVertex(5 * k + i));
        }
    TextureVertexSet& uv = *head.getTextureVertexSet(0);
    const float u[5] = {0.0f, 0.5f, 1.0f, 0.8284f, 0.1716f};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(uv.getVertex(i).coords[0], u[i % 5], 1e-4f) << i;
    EXPECT_EQ(uv.getVertex(1).coords[1], 1.0f);
    for (int i = 10; i < 26; ++i) {
        const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        EXPECT_EQ(uv.getVertex(i).coords[0], quad[(i - 10) % 4][0]) << i;
        EXPECT_EQ(uv.getVertex(i).coords[1], quad[(i - 10) % 4][1]) << i;
    }
    // The open side between vertices 3 and 4 keeps the normals the outlines give it.
    EXPECT_TRUE(closeTo(head.getNormal(3), Vector(0.0f, -1.0f, 0.0f), 0.0f));
    EXPECT_TRUE(closeTo(head.getNormal(9), Vector(0.0f, 1.0f, 0.0f), 0.0f));
    // Side quads map onto texture vertices 10 to 25, the outlines onto their own vertices.
    TextureTriangleSet& uvTriangles = *head.getTextureTriangleSet(0);
    EXPECT_EQ(uvTriangles.getTriangle(5).indices[2], 8);
    EXPECT_EQ(uvTriangles.getTriangle(6).indices[0], 10);
    EXPECT_EQ(uvTriangles.getTriangle(13).indices[0], 24);
}

// Ring r stands at path distance r (the last one at distance itself), its four corners at the
// radius 5 + 0.5 ((n + 2 + f) - r) around the path point; its texture v is r / 5.
TEST_F(Effect4Test, RingsWidenTowardsTheStartAndRepeatTheTextureEveryFiveRings)
{
    SmartPtr<Effect4> e = make(0.5f);
    e->update(2.5 / 3.0); // distance 2.5: n 2, f 0.5, rings 0 to 3
    ASSERT_NEAR(e->distance, 2.5f, 1e-5f);
    Mesh& tube = *e->tube;
    ASSERT_EQ(tube.getVertexCount(), 16);
    ASSERT_EQ(tube.getTriangleCount(), 24);
    const float ringDistance[4] = {0.0f, 1.0f, 2.0f, 2.5f};
    for (int r = 0; r < 4; ++r) {
        const Vector centre = e->pathPoint(ringDistance[r]);
        const float radius = 5.0f + 0.5f * (4.5f - float(r));
        for (int j = 0; j < 4; ++j) {
            const Vector corner = tube.getVertex(4 * r + j);
            EXPECT_NEAR((corner - centre).length(), radius, 1e-3f) << r << " " << j;
            EXPECT_TRUE(closeTo(tube.getNormal(4 * r + j), (corner - centre).getNormalized(), 1e-4f));
        }
        TextureVertexSet& uv = *tube.getTextureVertexSet(0);
        for (int s = 0; s < 8; ++s) {
            EXPECT_NEAR(uv.getVertex(8 * r + s).coords[1], float(r) / 5.0f, 1e-6f);
            EXPECT_EQ(uv.getVertex(8 * r + s).coords[0], float(s % 2));
        }
    }
    EXPECT_TRUE(closeTo(e->headTransform.getTranslation(), e->pathPoint(2.5f)));
    // The first quad of ring 1: corners 4, 5 and 9, 8; texture vertices 8, 9 and 17, 16.
    const Triangle& t = tube.getTriangle(8);
    EXPECT_EQ(std::vector<int>(t.vertices, t.vertices + 3), (std::vector<int>{4, 5, 9}));
    TextureTriangle& tt = tube.getTextureTriangleSet(0)->getTriangle(9);
    EXPECT_EQ(std::vector<int>(tt.indices, tt.indices + 3), (std::vector<int>{17, 16, 8}));
}

// ---------------------------------------------------------------------------------------------
// The path

TEST_F(Effect4Test, PathIsMadeLazilyAndItsClimbDependsOnTheCallThatMadeIt)
{
    SmartPtr<Effect4> early = make(0.75f);
    SmartPtr<Effect4> late = make(0.75f);
    ASSERT_EQ(early->pathCount, late->pathCount);
    const int made = early->pathCount;
    EXPECT_TRUE(closeTo(early->pathPoint(0.0f), Vector(0.0f, 0.0f, 0.0f), 0.0f));
    // Point 1 is 4 units along (0, 0, -1).
    EXPECT_TRUE(closeTo(early->path[1], Vector(0.0f, 0.0f, -4.0f), 0.0f));
    // Halfway between points 1 and 2 at 1.5 (y scaled by 1 + 0.3 sin phase).
    const Vector middle = late->pathPoint(1.5f);
    EXPECT_EQ(late->pathCount, std::max(made, 3));
    const Vector between = (late->path[1] + late->path[2]) * 0.5f;
    EXPECT_TRUE(closeTo(middle, Vector(between.x, between.y * (1.0f + 0.3f * std::sin(late->phase)), between.z)));

    // Made from a call at distance 0.5, the step after point 1 climbed by 0.5 x 0.5; made at
    // 1.5, by 0.5 x 1.5: point 2 lies 4 x 0.5 higher.
    SmartPtr<Effect4> fresh = emptyPath(0.75f);
    fresh->pathPoint(0.5f);
    fresh->pathPoint(1.5f);
    SmartPtr<Effect4> direct = emptyPath(0.75f);
    direct->pathPoint(1.5f);
    EXPECT_NEAR(direct->path[2].y - fresh->path[2].y, 2.0f, 1e-4f);
    EXPECT_NEAR(direct->path[2].x, fresh->path[2].x, 1e-5f);

    // Points once made are kept: asking again changes nothing.
    const Vector again = late->pathPoint(1.5f);
    EXPECT_TRUE(closeTo(again, middle, 0.0f));
}

TEST_F(Effect4Test, PhasesFlyDifferentPaths)
{
    SmartPtr<Effect4> a = make(0.0f);
    SmartPtr<Effect4> b = make(0.25f);
    EXPECT_FALSE(closeTo(a->pathPoint(6.0f), b->pathPoint(6.0f), 0.5f));
}

// ---------------------------------------------------------------------------------------------
// Update

TEST_F(Effect4Test, UpdateAdvancesThreeUnitsASecondAndWrapsAtThirty)
{
    SmartPtr<Effect4> e = make();
    e->update(1.0);
    EXPECT_EQ(e->time, 1.0);
    EXPECT_NEAR(e->distance, 3.0f, 1e-6f);
    EXPECT_EQ(e->tube->getTriangleCount(), 32);
    e->update(19.0);
    EXPECT_NEAR(e->distance, 60.0f, 1e-4f);
    const int made = e->pathCount;
    const Vector point10 = e->path[10];
    e->update(10.0);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_EQ(e->distance, 0.0f);
    EXPECT_EQ(e->tube->getTriangleCount(), 8);
    EXPECT_EQ(e->pathCount, made);
    // The next flight reuses the kept points.
    e->update(5.0);
    EXPECT_EQ(e->pathCount, made);
    EXPECT_TRUE(closeTo(e->path[10], point10, 0.0f));

    // Stopped: nothing moves. A step back below 0 starts at 0.
    e->setRunning(false);
    e->update(1.0);
    EXPECT_EQ(e->time, 5.0);
    e->setRunning(true);
    e->update(-8.0);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_EQ(e->distance, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Render

TEST_F(Effect4Test, DrawsInPassesOneTwoFourEightAndSixteen)
{
    SmartPtr<Effect4> e = make();
    e->update(0.5);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
    e->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false}));
}

// Passes 1, 2, 8, 16: the tube lit (its display made again when it changed), then the head,
// both textured with "pointers", wrapped.
TEST_F(Effect4Test, LitPassesRemakeTheTubeAndDrawTubeThenHead)
{
    SmartPtr<Effect4> e = make();
    for (int pass : {PASS_FRAME, PASS_WATER, PASS_MIRROR, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        e->update(0.4);
        ASSERT_TRUE(e->tubeDirty);
        renderer->beginScene();
        const int from = spy->mark();
        e->render(nullptr, pass);
        EXPECT_FALSE(e->tubeDirty);
        EXPECT_GT(spy->count(RendererRequest::CREATE, from), 0);
        const std::vector<int> draws = spyQueries::draws(*spy, from);
        ASSERT_EQ(draws.size(), 2u);
        const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        ASSERT_EQ(world.size(), 2u);
        EXPECT_TRUE(world[0].matrix.equals(e->tubeTransform));
        EXPECT_TRUE(world[1].matrix.equals(e->headTransform));
        EXPECT_EQ(spy->sequence(from, draws[0], {RendererRequest::SET_TEXTURE}), (Seq{"setTexture 0 pointers"}));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
        EXPECT_EQ(spyQueries::stateAt(*spy, from, draws[0], RS_LIGHTING, 9), 1u);
        EXPECT_TRUE(spy->lockOrder(from).empty());
        // Unchanged since: drawn as it stands.
        const int again = spy->mark();
        e->render(nullptr, pass);
        EXPECT_EQ(spy->count(RendererRequest::CREATE, again), 0);
        renderer->endScene();
    }
}

// Pass 4: the tube unlit with LIGHTING locked off around its draw, not remade; the head after.
TEST_F(Effect4Test, GlowPassDrawsTheTubeUnlitAsItStands)
{
    SmartPtr<Effect4> e = make();
    renderer->beginScene();
    e->render(nullptr, PASS_FRAME);
    e->update(0.4);
    const int from = spy->mark();
    e->render(nullptr, PASS_GLOW);
    EXPECT_TRUE(e->tubeDirty);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);
    const std::vector<int> draws = spyQueries::draws(*spy, from);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(spy->lockOrder(from), (Seq{"lock LIGHTING", "unlock LIGHTING"}));
    const std::vector<std::string> all = spy->sequence(from, -1, {RendererRequest::STATE_CHANGEABLE,
                                                                 RendererRequest::DRAW_TRIANGLES});
    EXPECT_EQ(all, (Seq{"lock LIGHTING", "draw", "unlock LIGHTING", "draw"}));
    EXPECT_EQ(spyQueries::stateAt(*spy, from, draws[0], RS_LIGHTING, 9), 0u);
    // The lit material's switch was refused.
    const std::vector<std::pair<int, uint32_t>> refused = spy->renderStates(from, draws[0] + 1, true);
    EXPECT_NE(std::find(refused.begin(), refused.end(), std::pair<int, uint32_t>{RS_LIGHTING, 1}), refused.end());
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
    EXPECT_TRUE(renderer->isStateChangeable(RS_LIGHTING));
    EXPECT_EQ(spy->sequence(from, draws[0], {RendererRequest::SET_TEXTURE}), (Seq{"setTexture 0 pointers"}));
    renderer->endScene();
}

// A glow pass before any other pass finds no tube display yet: the tube is left out instead of
// failing, and the head is drawn.
TEST_F(Effect4Test, GlowPassBeforeAnyOtherPassSkipsTheTubeWithoutAnError)
{
    SmartPtr<Effect4> e = make();
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_GLOW);
    EXPECT_EQ(spyQueries::draws(*spy, from).size(), 1u);
    EXPECT_FALSE(capture.contains("Mesh::renderMeshDisplay - meshDisplay not created"));
    EXPECT_TRUE(capture.boxes().empty());
    renderer->endScene();
}
