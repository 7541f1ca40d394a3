/*
 * Tests an overlay effect that lays a textured grid over the screen and makes its texture
 * coordinates flow. makeOverlay writes a solid 64 by 64 JPEG, builds and inits the effect, and
 * names its texture for the renderer spy. The tests check the grid laid at init, the sine-driven
 * displacement applied by update, the tint threshold below which nothing flows or draws, which
 * passes draw, and the states, frustum and transforms set around the draw. The pixel tests render
 * into the fixture's frame and read back the image.
 */
#include "core/MathHelpers.h"
#include "effects/Effect2.h"
#include "render/Texture.h"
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

class Effect2Test : public EffectFixture {
protected:
    // texel is the one colour of every pixel of the written JPEG; white by default, so the pixel
    // test can require near-full brightness.
    SmartPtr<Effect2> makeOverlay(uint32_t texel = 0xFFFFFFFFu)
    {
        writeJpeg("flow", 64, 64, texel);
        SmartPtr<Effect2> e = new Effect2(renderer);
        e->init("flow");
        // Named after init so the spy's texture calls print as "flow", which the expected call
        // sequences compare against.
        spy->name(e->texture.get(), "flow");
        return e;
    }
    static std::pair<float, float> uv(Effect2& e, int row, int column)
    {
        // Rows are 61 vertices wide, so row 7, column 13 is vertex 61 x 7 + 13 = 440.
        const TextureVertex& t = e.mesh->getTextureVertexSet(0)->getVertex(61 * row + column);
        return {t.coords[0], t.coords[1]};
    }
    // A camera moved and turned away from the origin, under a perspective frustum.
    void awayCamera(float turn)
    {
        Matrix camera;
        camera.rotationY(turn);
        Matrix tilt;
        tilt.rotationX(0.4f);
        // The camera is turned about y, then tilted 0.4 about x, then moved off the origin, so
        // neither its position nor its direction matches the identity.
        camera *= tilt;
        camera.setTranslation(120.0f, -35.0f, 600.0f);
        renderer->setViewTransform(camera);
        // A perspective frustum, so the checks can tell it apart from the orthographic screen
        // frustum the effect sets for its draw.
        renderer->setFrustum(Frustum(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 5000.0f, false));
    }
};

} // namespace

// 61 x 61 vertices over the screen at depth 50, two triangles per cell, one colour.
TEST_F(Effect2Test, InitLaysAFineGridAtRest)
{
    SmartPtr<Effect2> e = makeOverlay();
    // At time 0 the displacement is scaled by sin(0) = 0, so every coordinate stays at rest.
    e->update(0.0);
    Mesh& mesh = *e->mesh;
    // 61 x 61 = 3721 vertices; 60 x 60 cells at two triangles each give 7200.
    ASSERT_EQ(mesh.getVertexCount(), 3721);
    EXPECT_EQ(mesh.getTriangleCount(), 7200);
    EXPECT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 3721);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 7200);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    const Color tint = e->getColor();
    EXPECT_EQ(tint.r, 0.3f);
    EXPECT_EQ(tint.g, 0.4f);
    EXPECT_EQ(tint.b, 1.0f);
    EXPECT_EQ(tint.a, 1.0f);
    EXPECT_EQ(e->time, 0.0);
    for (const std::pair<int, int>& v : {std::pair<int, int>{0, 0}, {0, 60}, {60, 0}, {17, 42}, {60, 60}}) {
        const int i = v.first, j = v.second;
        SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
        // At column 60, u reaches 0.3, so the grid shows 0.3 of the texture across its width.
        EXPECT_NEAR(uv(*e, i, j).first, 0.3f * float(j) / 60.0f, 1e-6f);
        EXPECT_NEAR(uv(*e, i, j).second, 0.3f * float(i) / 60.0f, 1e-6f);
        const Vector& p = mesh.getVertex(61 * i + j);
        // x runs from -0.5 at column 0 to 0.5 at column 60; y runs from 0.5 at row 0 down to -0.5.
        EXPECT_NEAR(p.getX(), -0.5f + float(j) / 60.0f, 1e-6f);
        EXPECT_NEAR(p.getY(), 0.5f - float(i) / 60.0f, 1e-6f);
        EXPECT_EQ(p.getZ(), 50.0f);
    }
    // Cell (2, 5): top-left vertex k = 61 x 2 + 5, cell number c = 60 x 2 + 5.
    const int k = 61 * 2 + 5, c = 60 * 2 + 5;
    // For k = 127 and c = 125 these are triangles 250 and 251: {127, 128, 189} and {189, 188,
    // 127}, which share the diagonal from k to k + 62.
    const Triangle& first = mesh.getTriangle(2 * c);
    const Triangle& second = mesh.getTriangle(2 * c + 1);
    EXPECT_EQ(std::vector<int>(first.vertices, first.vertices + 3), (std::vector<int>{k, k + 1, k + 62}));
    EXPECT_EQ(std::vector<int>(second.vertices, second.vertices + 3), (std::vector<int>{k + 62, k + 61, k}));
    EXPECT_EQ(std::vector<int>(second.colors, second.colors + 3), (std::vector<int>{0, 0, 0}));
}

// At time 1 every coordinate is its rest position plus sin(1) times the nested sines at T = 0.2.
TEST_F(Effect2Test, TheFlowDisplacesByTheNestedSinesScaledBySinOfTime)
{
    SmartPtr<Effect2> e = makeOverlay();
    e->update(1.0);
    const double T = 0.2, A = std::sin(1.0);
    for (const std::pair<int, int>& v : {std::pair<int, int>{0, 0}, {7, 13}, {60, 31}}) {
        const int i = v.first, j = v.second;
        SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
        // For (7, 13): a = 0.35 and b = 0.65.
        const double a = i / 20.0, b = j / 20.0;
        const double P = 3 * b + 5 * a + 2 * T, R = 7 * b + 2 * a + 3 * T;
        const double U = std::sin(P + std::sin(4 * b + 7 * a + 9 * T)) + std::sin(R + std::sin(5 * a + 7 * b + 8 * T));
        const double V = std::cos(P + std::cos(5 * a + 7 * b + 6 * T)) + std::cos(R + std::cos(9 * b + 3 * a + 9 * T));
        EXPECT_NEAR(uv(*e, i, j).first, A * U + 0.3 * j / 60.0, 2e-5);
        EXPECT_NEAR(uv(*e, i, j).second, A * V + 0.3 * i / 60.0, 2e-5);
    }
    EXPECT_TRUE(e->dirty);
}

// Below 0.02 in red, green and blue the tint is black: no flow, no draw. 0.02 in any one
// channel is enough to flow and draw.
TEST_F(Effect2Test, ABlackTintFreezesTheFlowAndDrawsNothing)
{
    struct Case {
        const char* what;
        Color tint;
        bool lit;
    };
    // "red 0.02" keeps green and blue at 0.019, so only the red channel reaches the threshold.
    for (const Case& c : {Case{"all 0.019", Color(0.019f, 0.019f, 0.019f, 1.0f), false},
                         Case{"red 0.02", Color(0.02f, 0.019f, 0.019f, 1.0f), true},
                         Case{"green 0.02", Color(0.0f, 0.02f, 0.0f, 1.0f), true},
                         Case{"blue 0.02", Color(0.0f, 0.0f, 0.02f, 1.0f), true}}) {
        SCOPED_TRACE(c.what);
        SmartPtr<Effect2> e = makeOverlay();
        e->setColor(c.tint);
        e->update(1.0);
        // The rest u for column 13 is 0.3 x 13 / 60 = 0.065; any exact difference from it counts
        // as flow.
        const bool moved = uv(*e, 7, 13).first != 0.3f * 13.0f / 60.0f;
        EXPECT_EQ(moved, c.lit);
        EXPECT_DOUBLE_EQ(e->time, 1.0) << "the clock runs either way";
        renderer->beginScene();
        const int from = spy->mark();
        e->render(nullptr, PASS_FRAME);
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from) > 0, c.lit);
        if (!c.lit) {
            // Under a black tint the spy records no call of any kind from the mark, not merely no
            // draw.
            EXPECT_FALSE(spy->anything(from));
        }
        renderer->endScene();
    }
}

// setColor without an update reaches the drawn vertices at the next render.
TEST_F(Effect2Test, ANewTintShowsAtTheNextRender)
{
    SmartPtr<Effect2> e = makeOverlay();
    // captureDraws keeps the drawn vertices so their diffuse colours can be read back.
    spy->captureDraws(true);
    renderer->beginScene();
    // This render comes before the tint change, so the second render has to pick up the new colour
    // by itself.
    e->render(nullptr, PASS_FRAME);
    const Color next(0.5f, 0.25f, 0.75f, 1.0f);
    e->setColor(next);
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_FALSE(draws.empty());
    ASSERT_FALSE(draws[0].vertices.empty());
    for (const RendererSpy::DrawnVertex& v : draws[0].vertices)
        ASSERT_EQ(v.diffuse, next.getARGB());
}

TEST_F(Effect2Test, DrawsInTheFrameAndLayerPassesOnly)
{
    SmartPtr<Effect2> e = makeOverlay();
    // The mask lists the passes expected to draw; the glow pass is left out.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_LAYER}));
}

// Added at once, unlit, in view space under the screen frustum, the texture wrapped; the
// frustum comes back, world 0 stays at the camera.
TEST_F(Effect2Test, DrawsAddedAtTheCameraUnderTheScreenFrustum)
{
    SmartPtr<Effect2> e = makeOverlay();
    renderer->beginScene();
    awayCamera(0.7f);
    const Frustum perspective = renderer->getFrustum();
    const Matrix camera = renderer->getViewTransform();
    const int from = spy->mark();
    e->render(nullptr, PASS_LAYER);
    // The additive, unlit states, deferMode 0 and the flow texture on stage 0 all have to be in
    // place before the first draw.
    EXPECT_TRUE(drawStates::beforeFirstDraw(*spy, from, drawStates::oneOneUnlit(),
                                            std::vector<std::string>{"deferMode 0", "setTexture 0 flow"}));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
    const std::vector<RendererSpy::Call> frusta = spy->find(RendererRequest::FRUSTUM, from);
    // Two frustum calls: the orthographic screen frustum for the draw, then the perspective one
    // put back.
    ASSERT_EQ(frusta.size(), 2u);
    EXPECT_TRUE(frusta[0].frustum.orthographic);
    EXPECT_EQ(frusta[0].frustum.left, -1.0f);
    EXPECT_EQ(frusta[0].frustum.far, 1000.0f);
    EXPECT_FALSE(frusta[0].frustum.useAspect);
    EXPECT_FALSE(renderer->getFrustum().orthographic);
    EXPECT_EQ(renderer->getFrustum().left, perspective.left);
    // With world 0 equal to the view matrix, the grid's vertices reach view space unchanged,
    // wherever the camera stands.
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(camera));
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    renderer->endScene();
}

// World and view cancel: whatever the camera, a white texture at tint (1, 1, 1) lights the
// whole target.
TEST_F(Effect2Test, UnderAnyCameraAWhiteOverlayLightsEveryPixel)
{
    SmartPtr<Effect2> e = makeOverlay(0xFFFFFFFFu);
    e->setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    e->update(0.3);
    for (float turn : {0.7f, -2.1f}) {
        SCOPED_TRACE(turn);
        // Each frame is cleared to black, so any pixel the overlay missed would read near 0.
        startFrame(0xFF000000u);
        awayCamera(turn);
        e->render(nullptr, PASS_FRAME);
        const std::vector<uint32_t> picture = endFrame();
        // The JPEG's white decodes to 254 or 255.
        for (uint32_t p : picture)
            for (int shift : {0, 8, 16})
                ASSERT_GE(int((p >> shift) & 255u), 250) << std::hex << p;
    }
}

// Stopped: the clock and the flow stand, and nothing is drawn.
TEST_F(Effect2Test, StoppedItNeitherFlowsNorDraws)
{
    SmartPtr<Effect2> e = makeOverlay();
    // Stopped before the update, so the 1.0 second step advances neither the clock nor the flow.
    e->setRunning(false);
    e->update(1.0);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_EQ(uv(*e, 7, 13).first, 0.3f * 13.0f / 60.0f);
    // The mask 0 means no pass may draw.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0}));
}
