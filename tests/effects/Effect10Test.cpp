#include "effects/Effect10.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/DrawStates.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using drawStates::States;

class Effect10Test : public EffectFixture {
protected:
    SmartPtr<Effect10> makeTube()
    {
        writeJpeg("tunnel_alpha", 64, 64, 0xFFFFFFFFu);
        SmartPtr<Effect10> e = new Effect10(renderer);
        e->init();
        spy->name(e->texture.get(), "tunnel");
        return e;
    }
    // World matrix 0 as the render of one frame pass set it.
    Matrix drawnWorld(Effect10& e)
    {
        renderer->beginScene();
        const int from = spy->mark();
        e.render(nullptr, PASS_FRAME);
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        renderer->endScene();
        EXPECT_EQ(worlds.size(), 1u);
        return worlds.empty() ? Matrix() : worlds[0].matrix;
    }
};

} // namespace

// Two rings of 15 vertices, 400 from the axis, 10000 long; 16 texture columns per ring with
// the seam column at u = 10; one grey colour; two-sided.
TEST_F(Effect10Test, TheTubeIsFifteenSidedWithASeamColumn)
{
    SmartPtr<Effect10> e = makeTube();
    Mesh& mesh = *e->mesh;
    ASSERT_EQ(mesh.getVertexCount(), 30);
    ASSERT_EQ(mesh.getTriangleCount(), 30);
    ASSERT_EQ(mesh.getTextureVertexSet(0)->getCount(), 32);
    ASSERT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.getColor(0).getARGB(), Color(0.3f, 0.3f, 0.3f, 1.0f).getARGB());
    EXPECT_TRUE(mesh.getMaterial(0).twoSided);
    for (const std::pair<int, int>& v : {std::pair<int, int>{0, 0}, {0, 4}, {1, 7}, {1, 14}}) {
        const int r = v.first, s = v.second;
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(s));
        const double a = 2.0 * M_PI * s / 15.0;
        const Vector& p = mesh.getVertex(15 * r + s);
        EXPECT_NEAR(p.getX(), 400.0 * std::sin(a), 1e-3);
        EXPECT_NEAR(p.getY(), 400.0 * std::cos(a), 1e-3);
        EXPECT_EQ(p.getZ(), 10000.0f * float(r) - 5000.0f);
    }
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    EXPECT_EQ(uv.getVertex(15).coords[0], 10.0f);
    EXPECT_EQ(uv.getVertex(16 + 15).coords[0], 10.0f);
    EXPECT_EQ(uv.getVertex(16 + 15).coords[1], 9.0f);
    EXPECT_NEAR(uv.getVertex(3).coords[0], 2.0f, 1e-6f);
    // The last cell (s = 14): positions close the tube at side 0, coordinates use the seam.
    const Triangle& t = mesh.getTriangle(2 * 14);
    EXPECT_EQ(std::vector<int>(t.vertices, t.vertices + 3), (std::vector<int>{14, 0, 15}));
    const TextureTriangle& tt = mesh.getTextureTriangleSet(0)->getTriangle(2 * 14);
    EXPECT_EQ(std::vector<int>(tt.indices, tt.indices + 3), (std::vector<int>{14, 15, 31}));
    const Triangle& u = mesh.getTriangle(2 * 14 + 1);
    EXPECT_EQ(std::vector<int>(u.vertices, u.vertices + 3), (std::vector<int>{15, 29, 14}));
    EXPECT_EQ(std::vector<int>(u.normals, u.normals + 3), (std::vector<int>{15, 29, 14}));
}

// The display is made at the first render, not before.
TEST_F(Effect10Test, TheDisplayIsBuiltAtTheFirstRender)
{
    SmartPtr<Effect10> e = makeTube();
    EXPECT_EQ(e->mesh->getMeshDisplay(), nullptr);
    EXPECT_TRUE(e->meshDirty);
    drawnWorld(*e);
    EXPECT_NE(e->mesh->getMeshDisplay(), nullptr);
    EXPECT_FALSE(e->meshDirty);
}

// The tube moves along z by the scroll's fraction (mathFmod into 0..1) of one repeat,
// 10000 / 9: whole scrolls draw as 0, -0.25 as 0.75; the placement is kept otherwise.
TEST_F(Effect10Test, TheScrollMovesTheTubeByItsFractionOfOneRepeat)
{
    SmartPtr<Effect10> e = makeTube();
    Matrix placement;
    placement.rotationY(0.6f);
    placement.setTranslation(30.0f, -20.0f, 700.0f);
    e->setMatrix(placement);
    const float repeat = 10000.0f / 9.0f;
    struct Case {
        float scroll;
        float fraction;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{1.0f, 0.0f}, Case{2.0f, 0.0f}, Case{3.0f, 0.0f},
                          Case{0.5f, 0.5f}, Case{-0.25f, 0.75f}, Case{2.25f, 0.25f}}) {
        SCOPED_TRACE(c.scroll);
        e->scroll = c.scroll;
        const Matrix world = drawnWorld(*e);
        Matrix expected = placement;
        expected.setTranslation(30.0f, -20.0f, 700.0f + c.fraction * repeat);
        EXPECT_TRUE(world.equals(expected)) << world.getTranslation().getZ();
    }
}

// setScroll takes the speed: scroll = time x speed.
TEST_F(Effect10Test, SetScrollMultipliesTheClockByTheSpeed)
{
    SmartPtr<Effect10> e = makeTube();
    e->update(2.5);
    e->setScroll(0.3f);
    EXPECT_FLOAT_EQ(e->scroll, 0.75f);
    e->setRunning(false);
    e->update(1.0);
    e->setScroll(0.3f);
    EXPECT_FLOAT_EQ(e->scroll, 0.75f);
}

TEST_F(Effect10Test, DrawsInTheFrameWaterAndLayerPassesOnly)
{
    SmartPtr<Effect10> e = makeTube();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_WATER | PASS_LAYER}));
    e->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0}));
}

TEST_F(Effect10Test, DrawsAddedAtOnceWithTheTextureWrapped)
{
    SmartPtr<Effect10> e = makeTube();
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_WATER);
    EXPECT_TRUE(drawStates::beforeFirstDraw(*spy, from, drawStates::oneOneUnlit(),
                                            std::vector<std::string>{"deferMode 0", "setTexture 0 tunnel"}));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}

// Seen from its axis the tube's wall fills the edges of the picture with the texture times
// the grey 0.3, added to the frame.
TEST_F(Effect10Test, FromInsideTheWallIsAddedAroundThePicture)
{
    SmartPtr<Effect10> e = makeTube();
    startFrame(0xFF101010u);
    renderer->setViewTransform(Matrix());
    renderer->setFrustum(Frustum(-0.5f, -0.375f, 0.5f, 0.375f, 1.0f, 20000.0f, false));
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    const double wall = 16.0 + 0.3 * 255.0;
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{0, 0, 8, height}, wall, wall, wall, 3.0));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{width - 8, 0, width, height}, wall, wall, wall, 3.0));
    // The far opening shows the frame.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{width / 2 - 1, height / 2 - 1, width / 2 + 1, height / 2 + 1},
                                 16.0, 16.0, 16.0, 2.0));
}
