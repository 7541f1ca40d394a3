#include "scene/mesh/Mesh.h"
#include "scene/passes/Shadow.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

constexpr std::uint32_t kPlaneGrey = 0xFFC8C8C8u;
constexpr std::uint32_t kCubeRed = 0xFFD02010u;

// The scene of the picture tests, seen by the fixture's orthographic camera (looking down +z,
// x and y in -1..1, depth 0..100): a wall at depth 60 and a cube of half-edge 0.2 centred at
// depth 25 in front of it. Lights are given in the world.
constexpr float kCubeHalf = 0.2f;
constexpr float kCubeDepth = 25.0f;
constexpr float kWallDepth = 60.0f;

Matrix cubeWorld(float x = 0.0f)
{
    Matrix world;
    world.scaleLocal(kCubeHalf);
    world.setTranslation(x, 0.0f, kCubeDepth);
    return world;
}

// A world light in the object space of the cube placed by cubeWorld(x).
Vector inCubeSpace(const Vector& light, float x = 0.0f)
{
    return Vector((light.x - x) / kCubeHalf, light.y / kCubeHalf, (light.z - kCubeDepth) / kCubeHalf);
}

void paint(Mesh& mesh, std::uint32_t argb)
{
    mesh.setColorCount(mesh.getVertexCount());
    for (Color& c : mesh.colors)
        c.set(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f, 1.0f);
}

} // namespace

class ShadowTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        useFrame(128, 96, true);
        cube = new Mesh();
        meshShapes::cube(*cube, false, true);
        paint(*cube, kCubeRed);
        cube->createMeshDisplay(renderer, false);
        wall = new Mesh();
        meshShapes::grid(*wall, 1, 1, -1.5f, -1.5f, 1.5f, 1.5f, kWallDepth);
        paint(*wall, kPlaneGrey);
        wall->createMeshDisplay(renderer, false);
    }
    void TearDown() override
    {
        cube.release();
        wall.release();
        EffectFixture::TearDown();
    }

    SmartPtr<Shadow> makeShadow(const std::string& switches = "")
    {
        config(switches);
        return new Shadow(renderer);
    }

    // The wall, then the cube at each x with its caster recorded as a scene records it.
    void drawScene(Shadow& shadow, const Vector& worldLight, std::initializer_list<float> cubes = {0.0f},
                   float extrusion = 2000.0f)
    {
        renderer->setTexture(0, nullptr);
        renderer->setObjectTransform(Matrix(), 0);
        wall->renderMeshDisplay();
        for (float x : cubes) {
            renderer->setObjectTransform(cubeWorld(x), 0);
            cube->renderMeshDisplay();
            shadow.addCaster(cube, inCubeSpace(worldLight, x), extrusion);
        }
        renderer->setObjectTransform(Matrix(), 0);
    }

    // Paints every pixel whose stencil value is one of `values` (probe colour i for values[i])
    // and reads the frame back; probeValue then tells a pixel's value, -1 for another one.
    std::vector<std::uint32_t> probeStencil(const std::vector<int>& values)
    {
        orthoCamera();
        SmartPtr<VertexBuffer> vb;
        SmartPtr<IndexBuffer> ib = quadIndices();
        renderer->setTexture(0, nullptr);
        renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
        renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_STENCILENABLE, 1);
        renderer->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
        renderer->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
        renderer->setDeferMode(0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            renderer->setRenderState(RS_STENCILREF, uint32_t(values[i]));
            vb = makeQuad(-1.1f, -1.1f, 1.1f, 1.1f, 1.0f, probeColor(int(i)));
            renderer->drawIndexedTriangles(vb, ib, 0, -1);
        }
        renderer->setRenderState(RS_STENCILENABLE, 0);
        return endFrame();
    }
    static std::uint32_t probeColor(int i) { return 0xFF00FFC8u | (std::uint32_t(20 + 40 * i) << 16); }
    static int probeValue(std::uint32_t pixel, const std::vector<int>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (pixel == probeColor(int(i)))
                return values[i];
        return -1;
    }
    // How many pixels show each probed value.
    std::vector<int> stencilCounts(const std::vector<std::uint32_t>& probed, const std::vector<int>& values)
    {
        std::vector<int> counts(values.size() + 1, 0);
        for (std::uint32_t p : probed) {
            const int v = probeValue(p, values);
            const auto it = std::find(values.begin(), values.end(), v);
            ++counts[it == values.end() ? values.size() : std::size_t(it - values.begin())];
        }
        return counts;
    }

    float worldXOfPixel(int px) const { return ((float(px) + 0.5f) / float(width) * 2.0f - 1.0f) / 2.003f; }

    SmartPtr<Mesh> cube;
    SmartPtr<Mesh> wall;
};

TEST_F(ShadowTest, TheSwitchesAreReadOnceAtConstruction)
{
    SmartPtr<Shadow> plain = makeShadow();
    EXPECT_FALSE(plain->isSelfShadow());
    EXPECT_FALSE(plain->isDirectional());
    SmartPtr<Shadow> both = makeShadow("stencilSelfShadow true\nstencilDirectional true");
    config("");
    EXPECT_TRUE(both->isSelfShadow());
    EXPECT_TRUE(both->isDirectional());
}

TEST_F(ShadowTest, ACasterKeepsTheWorldAndCameraOfItsRecording)
{
    SmartPtr<Shadow> shadow = makeShadow();
    Matrix camera;
    camera.setTranslation(1.0f, 2.0f, -3.0f);
    renderer->setViewTransform(camera);
    renderer->setObjectTransform(cubeWorld(0.5f), 0);
    shadow->addCaster(cube, Vector(1.0f, 2.0f, 3.0f), 7.0f);
    ASSERT_EQ(shadow->getCasterCount(), 1);
    const ShadowCaster& c = shadow->getCaster(0);
    EXPECT_EQ(c.mesh.get(), cube.get());
    EXPECT_TRUE(c.world.equals(cubeWorld(0.5f)));
    EXPECT_TRUE(c.camera.equals(camera));
    EXPECT_EQ(c.light.z, 3.0f);
    EXPECT_EQ(c.extrusion, 7.0f);
}

// Nothing recorded: nothing drawn, and every pixel keeps the stencil value a clear leaves.
TEST_F(ShadowTest, AFrameWithoutCastersDrawsNothingAndLeavesTheStencilClear)
{
    SmartPtr<Shadow> shadow = makeShadow();
    startFrame();
    const int from = spy->mark();
    shadow->render();
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(shadow->getVolumeFaces(), 0);
    EXPECT_EQ(shadow->getCasterCount(), 0);
    const std::vector<int> values{128};
    const std::vector<int> counts = stencilCounts(probeStencil(values), values);
    EXPECT_EQ(counts[0], width * height);
}

// A caster whose faces all look away from the light (the light inside it) has no silhouette:
// no volume, no darkening, and the list is emptied all the same.
TEST_F(ShadowTest, ACasterWithoutSilhouetteDrawsNoVolumeAndNoDarkening)
{
    SmartPtr<Shadow> shadow = makeShadow("stencilSelfShadow true");
    startFrame();
    drawScene(*shadow, Vector(0.0f, 0.0f, kCubeDepth));
    const int from = spy->mark();
    shadow->render();
    EXPECT_EQ(shadow->getVolumeFaces(), 0);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(shadow->getCasterCount(), 0);
    endFrame();
}

// One caster without self-shadowing: its faces stamped 64, the volume counted (front faces up
// with CCW culling locked, back faces down with CW culling locked), its faces stamped 128,
// then one darkening draw of the frame where the count rose above 128.
TEST_F(ShadowTest, ACasterIsCountedBetweenTwoStampsThenTheFrameIsDarkenedOnce)
{
    SmartPtr<Shadow> shadow = makeShadow();
    spy->name(cube.get(), "cube");
    startFrame();
    drawScene(*shadow, Vector(0.0f, 0.0f, -10.0f));
    const Matrix world = renderer->getObjectTransform(0);
    const Matrix camera = renderer->getViewTransform();
    const int from = spy->mark();
    shadow->render();
    // The cube seen from a light straight before one side: 4 edges, 8 triangles.
    EXPECT_EQ(shadow->getVolumeFaces(), 8);

    std::vector<std::string> steps;
    for (const RendererSpy::Call& call : spy->between(from)) {
        const std::string text = spy->describe(call);
        const bool wanted = call.kind == RendererRequest::DRAW_TRIANGLES ||
                            (call.kind == RendererRequest::STATE_CHANGEABLE && text.find("CULLMODE") != std::string::npos) ||
                            (call.kind == RendererRequest::RENDER_STATE &&
                             (call.index == RS_STENCILREF || call.index == RS_STENCILPASS || call.index == RS_STENCILFUNC ||
                              call.index == RS_DESTBLEND));
        if (wanted)
            steps.push_back(text);
    }
    EXPECT_EQ(steps, (Seq{// stamp 64
                          "renderState STENCILFUNC=7", "renderState STENCILREF=64", "renderState DESTBLEND=1",
                          "renderState STENCILPASS=2", "draw",
                          // the volume
                          "renderState STENCILFUNC=7", "renderState STENCILREF=1", "renderState DESTBLEND=1",
                          "renderState STENCILPASS=6", "lock CULLMODE", "draw", "unlock CULLMODE",
                          "renderState STENCILPASS=7", "lock CULLMODE", "draw", "unlock CULLMODE",
                          // stamp 128
                          "renderState STENCILFUNC=7", "renderState STENCILREF=128", "renderState DESTBLEND=1",
                          "renderState STENCILPASS=2", "draw",
                          // the darkening
                          "renderState DESTBLEND=2", "renderState STENCILREF=129", "renderState STENCILFUNC=3",
                          "renderState STENCILPASS=0", "draw"}));

    // Left for what draws next: the effects' restore, stencil off, culling CCW, the frame's
    // own world matrix and camera.
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_EQ(spy->pendingRenderState(RS_STENCILENABLE), 0u);
    EXPECT_EQ(spy->pendingRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(spy->pendingRenderState(RS_ZFUNC), uint32_t(CMP_LESSEQUAL));
    EXPECT_EQ(spy->pendingRenderState(RS_SHADEMODE), uint32_t(SHADE_GOURAUD));
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(world));
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_TRUE(renderer->isStateChangeable(RS_CULLMODE));
    EXPECT_TRUE(renderer->isStateChangeable(RS_ALPHABLENDENABLE));
    EXPECT_EQ(shadow->getCasterCount(), 0);
    endFrame();
}

// With self-shadowing the volumes of all casters are counted together, without stamps.
TEST_F(ShadowTest, WithSelfShadowingAllVolumesAreCountedInOneGo)
{
    SmartPtr<Shadow> shadow = makeShadow("stencilSelfShadow true");
    startFrame();
    drawScene(*shadow, Vector(0.0f, 0.0f, -10.0f), {-0.5f, 0.5f});
    const int from = spy->mark();
    shadow->render();
    // Two counting draws and the darkening.
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 3);
    // Each cube turns its front and its inner side to the light: 6 edges, 12 triangles each.
    EXPECT_EQ(shadow->getVolumeFaces(), 24);
    EXPECT_EQ(shadow->getVolume()->getTriangleCount(), 24);
    endFrame();
}

// The wall's pixels in a row through the cube: darkened exactly inside the cube's shadow as
// the light's projection through the cube's corners puts it on the wall; the cube itself is
// not darkened and no pixel outside the shadow is.
TEST_F(ShadowTest, ACubeCastsItsShadowOnTheWallWhereTheGeometryPutsIt)
{
    SmartPtr<Shadow> shadow = makeShadow();
    const Vector light(0.3f, 0.0f, -40.0f);
    startFrame();
    drawScene(*shadow, light);
    shadow->render();
    const std::vector<std::uint32_t> picture = endFrame();

    // The shadow's extent along the row y = 0: the cube's corners seen from the light on the
    // wall (the outline is symmetric in y, so the row meets its widest points).
    float shadowLeft = 1e9f, shadowRight = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const float x = corner & 1 ? kCubeHalf : -kCubeHalf;
        const float z = kCubeDepth + (corner & 4 ? kCubeHalf : -kCubeHalf);
        const float t = (kWallDepth - light.z) / (z - light.z);
        const float onWall = light.x + (x - light.x) * t;
        shadowLeft = std::min(shadowLeft, onWall);
        shadowRight = std::max(shadowRight, onWall);
    }
    ASSERT_LT(shadowLeft, -kCubeHalf);
    const float pixelWidth = 2.0f / (2.003f * float(width));
    const int row = height / 2;
    int shadowed = 0;
    for (int px = 0; px < width; ++px) {
        const float x = worldXOfPixel(px);
        const auto nearEdge = [&](float edge) { return std::abs(x - edge) < 1.5f * pixelWidth; };
        if (nearEdge(shadowLeft) || nearEdge(shadowRight) || nearEdge(-kCubeHalf) || nearEdge(kCubeHalf))
            continue;
        std::uint32_t expected = kPlaneGrey;
        if (std::abs(x) < kCubeHalf)
            expected = kCubeRed;
        else if (x > shadowLeft && x < shadowRight)
            expected = 0xFF505050u; // 0.4 x 200
        if (expected == 0xFF505050u)
            ++shadowed;
        EXPECT_TRUE(near(pixel(picture, px, row), expected, 2)) << "x " << px << " (" << x << ")";
    }
    EXPECT_GT(shadowed, 10);
}

// A light beside and a little behind the cube: the side the camera sees faces away from it.
// Without self-shadowing the caster's own pixels end at 128 and keep their colour; with it
// the volume in front of that side darkens them.
TEST_F(ShadowTest, OnlySelfShadowingDarkensTheCastersOwnUnlitSide)
{
    const Vector light(1.5f, 0.0f, 35.0f);
    const int cx = width / 2, cy = height / 2;
    const std::vector<int> values{128, 129};
    for (bool self : {false, true}) {
        SCOPED_TRACE(self ? "self-shadowing" : "plain");
        SmartPtr<Shadow> shadow = makeShadow(self ? "stencilSelfShadow true" : "");
        startFrame();
        drawScene(*shadow, light);
        shadow->render();
        const std::vector<std::uint32_t> picture = endFrame();
        const std::uint32_t expected = self ? 0xFF530D06u : kCubeRed; // 0.4 x (208, 32, 16)
        EXPECT_TRUE(near(pixel(picture, cx, cy), expected, 2));

        startFrame();
        drawScene(*shadow, light);
        shadow->render();
        const std::vector<std::uint32_t> probed = probeStencil(values);
        EXPECT_EQ(probeValue(pixel(probed, cx, cy), values), self ? 129 : 128);
    }
}

// The same cube recorded twice (two casters sharing one mesh): the wall pixels in its shadow
// count two volumes, 130, and are darkened once, to 40 %.
TEST_F(ShadowTest, APixelInsideTwoVolumesIsDarkenedOnce)
{
    SmartPtr<Shadow> shadow = makeShadow();
    const Vector light(0.3f, 0.0f, -40.0f);
    const int px = width / 2 - int(0.38f * 2.003f * 0.5f * float(width)), py = height / 2;
    ASSERT_LT(worldXOfPixel(px), -kCubeHalf - 0.05f);
    startFrame();
    drawScene(*shadow, light, {0.0f, 0.0f});
    shadow->render();
    EXPECT_TRUE(near(pixel(endFrame(), px, py), 0xFF505050u, 2));

    startFrame();
    drawScene(*shadow, light, {0.0f, 0.0f});
    shadow->render();
    const std::vector<int> values{128, 129, 130};
    EXPECT_EQ(probeValue(pixel(probeStencil(values), px, py), values), 130);
}
