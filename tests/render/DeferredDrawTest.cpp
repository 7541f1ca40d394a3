#include "core/MathHelpers.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/MatrixCompare.h"
#include "tests/support/RenderFixture.h"

#include "platform/gfx/Device.h"

#include <cmath>
#include <functional>
#include <vector>

using platform::DeviceCall;

namespace {

// Half-transparent colours: drawing red then green over black gives (64, 128, 0); the other
// order gives (128, 64, 0).
constexpr uint32_t kHalfRed = 0x80FF0000;
constexpr uint32_t kHalfGreen = 0x8000FF00;
constexpr uint32_t kRedThenGreen = 0xFF408000;
constexpr uint32_t kGreenThenRed = 0xFF804000;

class DeferredDrawTest : public RenderFixture {
protected:
    // The orthographic projection maps z to (z + near) / (far - near): near 50 and far 150
    // show -50 .. 50, so that triangles behind the camera are on screen when drawn.
    void beginFrame(float nearZ = 0.0f, float farZ = 100.0f)
    {
        Renderer::facesDrawn = 0;
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
        orthoCamera(nearZ, farZ);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
        renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
        renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
        renderer->setTextureState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    }
    // A perspective camera at the eye's place, looking down +z: x / z and y / z from -0.5 to 0.5
    // fill the view, and the near side is at z = 1.
    void perspectiveCamera()
    {
        Frustum f(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 100.0f, false);
        f.setUseAspect(false);
        renderer->setFrustum(f);
    }
    void blend(uint32_t source, uint32_t destination)
    {
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, source);
        renderer->setRenderState(RS_DESTBLEND, destination);
    }
    void drawQuad(float z, uint32_t argb, float size = 0.3f)
    {
        renderer->drawIndexedTriangles(makeQuad(-size, -size, size, size, z, argb), quadIndices(), 0, -1);
    }
    uint32_t centreAfterFrame()
    {
        renderer->endScene();
        renderer->present();
        const std::vector<uint32_t> pixels = readBack();
        return pixels.empty() ? 0 : pixel(pixels, width / 2, height / 2);
    }
};

TEST_F(DeferredDrawTest, BlendedQuadsSubmittedNearFirstAreDrawnFarFirst)
{
    beginFrame();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    drawQuad(10.0f, kHalfGreen); // near
    drawQuad(20.0f, kHalfRed);   // far
    EXPECT_TRUE(near(centreAfterFrame(), kRedThenGreen));
}

TEST_F(DeferredDrawTest, ImmediateModeKeepsSubmissionOrder)
{
    beginFrame();
    renderer->setDeferMode(0);
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    drawQuad(10.0f, kHalfGreen);
    drawQuad(20.0f, kHalfRed);
    EXPECT_TRUE(near(centreAfterFrame(), kGreenThenRed));
}

TEST_F(DeferredDrawTest, SameDepthIsDrawnInReverseOfRecording)
{
    beginFrame();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    drawQuad(15.0f, kHalfGreen);
    drawQuad(15.0f, kHalfRed);
    EXPECT_TRUE(near(centreAfterFrame(), kRedThenGreen));
}

TEST_F(DeferredDrawTest, ManyTrianglesOfOneCallBecomeOneRun)
{
    beginFrame();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    // Two quads of one buffer at different depths, then another call between them.
    SmartPtr<VertexBuffer> vb = makeVertices({{-0.3f, -0.3f, 30, 0, 0, -1, kHalfRed},
                                              {0.3f, -0.3f, 30, 0, 0, -1, kHalfRed},
                                              {0.3f, 0.3f, 30, 0, 0, -1, kHalfRed},
                                              {-0.3f, 0.3f, 30, 0, 0, -1, kHalfRed},
                                              {-0.3f, -0.3f, 31, 0, 0, -1, kHalfRed},
                                              {0.3f, -0.3f, 31, 0, 0, -1, kHalfRed},
                                              {0.3f, 0.3f, 31, 0, 0, -1, kHalfRed},
                                              {-0.3f, 0.3f, 31, 0, 0, -1, kHalfRed}});
    renderer->drawIndexedTriangles(vb, makeIndices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), 0, -1);
    drawQuad(10.0f, kHalfGreen);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->endScene();
    // Far to near: the red call's four triangles in one draw, then the green one.
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 2);
    EXPECT_EQ(calls.lastValue(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::TriangleList), 12),
              2u);
    EXPECT_EQ(calls.lastValue(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::TriangleList), 0),
              4u);
}

// One call's triangles are one kind of draw: sorted far to near inside it, whatever they cover.
TEST_F(DeferredDrawTest, OneCallsOverlappingTrianglesAreDrawnFarFirst)
{
    beginFrame();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    SmartPtr<VertexBuffer> vb = makeVertices({{-0.3f, -0.3f, 10, 0, 0, -1, kHalfGreen},
                                              {0.3f, -0.3f, 10, 0, 0, -1, kHalfGreen},
                                              {0.3f, 0.3f, 10, 0, 0, -1, kHalfGreen},
                                              {-0.3f, 0.3f, 10, 0, 0, -1, kHalfGreen},
                                              {-0.3f, -0.3f, 20, 0, 0, -1, kHalfRed},
                                              {0.3f, -0.3f, 20, 0, 0, -1, kHalfRed},
                                              {0.3f, 0.3f, 20, 0, 0, -1, kHalfRed},
                                              {-0.3f, 0.3f, 20, 0, 0, -1, kHalfRed}});
    renderer->drawIndexedTriangles(vb, makeIndices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), 0, -1);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    EXPECT_TRUE(near(centreAfterFrame(), kRedThenGreen));
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1);
}

// Two calls of one buffer under equal states share a draw only when their matrices are equal to
// the last bit: one a place further is drawn with its own.
TEST_F(DeferredDrawTest, CallsShareADrawOnlyUnderTheSameMatrix)
{
    SmartPtr<VertexBuffer> quad = makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 10.0f, kHalfRed);
    SmartPtr<IndexBuffer> indices = quadIndices();
    for (bool nudged : {false, true}) {
        beginFrame();
        blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        renderer->drawIndexedTriangles(quad, indices, 0, -1);
        Matrix world;
        world.m[3][2] = nudged ? std::nextafter(0.0f, 1.0f) : 0.0f;
        renderer->setObjectTransform(world, 0);
        renderer->drawIndexedTriangles(quad, indices, 0, -1);
        DeviceCallCounter calls(RendererTestAccess::device(renderer));
        renderer->endScene();
        renderer->present();
        EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), nudged ? 2 : 1) << nudged;
    }
}

TEST_F(DeferredDrawTest, TriangleBehindTheCameraIsDroppedButCounted)
{
    beginFrame(50.0f, 150.0f);
    blend(BLEND_ONE, BLEND_ONE);
    drawQuad(-5.0f, 0xFFFFFFFF);
    EXPECT_EQ(Renderer::facesDrawn, 2);
    EXPECT_TRUE(near(centreAfterFrame(), 0xFF000000));

    // The same quad drawn at once is on screen: only the sorter drops it.
    beginFrame(50.0f, 150.0f);
    renderer->setDeferMode(0);
    blend(BLEND_ONE, BLEND_ONE);
    drawQuad(-5.0f, 0xFFFFFFFF);
    EXPECT_TRUE(near(centreAfterFrame(), 0xFFFFFFFF));
}

TEST_F(DeferredDrawTest, ThirdCornerBehindSortsAsNearest)
{
    beginFrame(50.0f, 150.0f);
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    // Green's third corner is behind the camera while its others are far in front: depth 0,
    // so it is drawn after the red quad at depth 5.
    SmartPtr<VertexBuffer> vb = makeVertices({{-0.5f, -0.5f, 40, 0, 0, -1, kHalfGreen},
                                              {0.5f, -0.5f, 40, 0, 0, -1, kHalfGreen},
                                              {0.0f, 0.5f, -1, 0, 0, -1, kHalfGreen}});
    renderer->drawIndexedTriangles(vb, makeIndices({0, 1, 2}), 0, -1);
    drawQuad(5.0f, kHalfRed);
    EXPECT_TRUE(near(centreAfterFrame(), kRedThenGreen));
}

// A floor triangle reaching from behind the eye sorts as nearest (its last corner is behind) and
// covers the bottom of the view, a quad of another kind included: it is drawn after the quad.
// Measured by its corners alone (the one behind the eye lands mirrored above the horizon) it would
// seem to touch only a band above the quad, and join the far triangle of its own kind before it.
TEST_F(DeferredDrawTest, ACornerBehindTheEyeKeepsTheTriangleAfterWhatItCovers)
{
    ASSERT_TRUE(createRenderer(64, 128));
    beginFrame();
    perspectiveCamera();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    // One call: the floor (y = -1) from behind the eye to z = 40, and a small far quad at the top.
    SmartPtr<VertexBuffer> floor = makeVertices({{-20.0f, -1.0f, 40, 0, 0, -1, kHalfRed},
                                                 {20.0f, -1.0f, 40, 0, 0, -1, kHalfRed},
                                                 {0.0f, -1.0f, -5, 0, 0, -1, kHalfRed},
                                                 {-2.0f, 15.0f, 50, 0, 0, -1, kHalfRed},
                                                 {2.0f, 15.0f, 50, 0, 0, -1, kHalfRed},
                                                 {2.0f, 19.0f, 50, 0, 0, -1, kHalfRed},
                                                 {-2.0f, 19.0f, 50, 0, 0, -1, kHalfRed}});
    renderer->drawIndexedTriangles(floor, makeIndices({0, 1, 2, 3, 4, 5, 3, 5, 6}), 0, -1);
    // The quad low in the view (rows 90 to 115), over the floor.
    renderer->drawIndexedTriangles(makeQuad(-1.0f, -4.0f, 1.0f, -2.0f, 10.0f, kHalfGreen), quadIndices(), 0, -1);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_TRUE(near(pixel(pixels, width / 2, 102), kGreenThenRed));
    EXPECT_TRUE(near(pixel(pixels, width / 2, 20), 0xFF800000u)); // the far quad
}

TEST_F(DeferredDrawTest, PerObjectDrawsComeAfterTheSortedTriangles)
{
    beginFrame();
    blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    renderer->setDeferMode(2);
    drawQuad(90.0f, kHalfGreen); // far, but kept whole and drawn last
    renderer->setDeferMode(1);
    drawQuad(10.0f, kHalfRed);
    EXPECT_TRUE(near(centreAfterFrame(), kRedThenGreen));
}

TEST_F(DeferredDrawTest, OpaqueDrawsAreImmediateInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        beginFrame();
        renderer->setDeferMode(mode);
        DeviceCallCounter calls(RendererTestAccess::device(renderer));
        drawQuad(10.0f, 0xFF0000FF);
        EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1) << mode;
        EXPECT_TRUE(near(centreAfterFrame(), 0xFF0000FF)) << mode;
    }
}

TEST_F(DeferredDrawTest, AdditiveUnderFogUsesBlackFogAndRestoresTheColor)
{
    const uint32_t blue = 0xFF000040;
    for (int mode : {0, 1}) {
        beginFrame();
        renderer->clear(Renderer::CLEAR_TARGET, Color(0.0f, 0.0f, 64.0f / 255.0f, 1.0f), 0, 1.0f);
        renderer->setDeferMode(mode);
        renderer->setRenderState(RS_FOGENABLE, 1);
        renderer->setRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
        renderer->setRenderState(RS_FOGSTART, floatToDWord(0.0f));
        renderer->setRenderState(RS_FOGEND, floatToDWord(1.0f));
        renderer->setRenderState(RS_FOGCOLOR, 0xFFFF0000);
        blend(BLEND_ONE, BLEND_ONE);
        drawQuad(50.0f, 0xFFFFFFFF); // wholly fogged: adds the fog colour
        EXPECT_EQ(renderer->getRenderState(RS_FOGCOLOR), 0xFFFF0000u) << mode;
        EXPECT_TRUE(near(centreAfterFrame(), blue)) << mode;
    }
    // Any other blending keeps the fog colour.
    beginFrame();
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_FOGENABLE, 1);
    renderer->setRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    renderer->setRenderState(RS_FOGSTART, floatToDWord(0.0f));
    renderer->setRenderState(RS_FOGEND, floatToDWord(1.0f));
    renderer->setRenderState(RS_FOGCOLOR, 0xFFFF0000);
    blend(BLEND_SRCALPHA, BLEND_ONE);
    drawQuad(50.0f, 0xFFFFFFFF);
    EXPECT_TRUE(near(centreAfterFrame(), 0xFFFF0000));
}

TEST_F(DeferredDrawTest, CountToTheEndStartsAtTheFirstTriangle)
{
    beginFrame();
    std::vector<int> indices;
    for (int i = 0; i < 5; ++i)
        indices.insert(indices.end(), {0, 1, 2, 0, 2, 3});
    SmartPtr<IndexBuffer> ib = makeIndices(indices);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->drawIndexedTriangles(makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 10.0f, 0xFFFFFFFF), ib, 4, -1);
    EXPECT_EQ(Renderer::facesDrawn, 6);
    EXPECT_EQ(calls.lastValue(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::TriangleList), 12),
              6u);
}

TEST_F(DeferredDrawTest, DeferredDrawKeepsTheCallersTransformsAndStates)
{
    beginFrame();
    blend(BLEND_ONE, BLEND_ONE);
    Matrix moved;
    moved.setTranslation(0.5f, 0.0f, 0.0f);
    renderer->setObjectTransform(moved, 0);
    renderer->setRenderState(RS_TEXTUREFACTOR, 0xFF123456);
    drawQuad(10.0f, 0xFF202020);
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setRenderState(RS_TEXTUREFACTOR, 0xFF654321);
    renderer->drawDeferred();
    EXPECT_EQ(renderer->getRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(renderer->getRenderState(RS_TEXTUREFACTOR), 0xFF654321u);
    EXPECT_FLOAT_EQ(renderer->getObjectTransform(0).m[3][0], 0.0f);
    // The quad (x 0.2 .. 0.8 once moved) was drawn where it was submitted.
    const uint32_t moved_x = uint32_t((0.3f * 2.003f + 1.0f) * 0.5f * float(width));
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_TRUE(near(pixel(pixels, int(moved_x), height / 2), 0xFF202020));
    EXPECT_TRUE(near(pixel(pixels, width / 2 - 12, height / 2), 0xFF000000));
}

// Under a global object transform G a stored world matrix holds G already. The blended quad,
// drawn by a deferred pass in the frame or by the scene's end, lands where G puts it once, not
// twice; and after a deferred pass the world matrix is the caller's to the last bit, so that
// what is drawn next without a new object transform lands there too.
TEST_F(DeferredDrawTest, TheGlobalObjectTransformIsAppliedOnceAroundADeferredPass)
{
    struct Case {
        const char* name;
        bool passInTheFrame;
    };
    const Case cases[] = {{"deferred pass in the frame", true}, {"scene end", false}};
    // The orthographic camera's overscan: x 0.5 lands at 0.5 * 2.003 of the half width.
    auto column = [this](float x) { return int((x * 2.003f + 1.0f) * 0.5f * float(width)); };
    for (const Case& c : cases) {
        beginFrame();
        Matrix shift, raised;
        shift.setTranslation(0.2f, 0.0f, 0.0f);
        raised.setTranslation(0.0f, 0.25f, 0.0f);
        renderer->setGlobalObjectTransform(shift);
        renderer->setObjectTransform(raised, 0);
        const Matrix world = renderer->getObjectTransform(0);
        blend(BLEND_ONE, BLEND_ONE);
        drawQuad(10.0f, 0xFF00FF00, 0.08f); // green at x 0.2, y 0.25 once shifted
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        if (c.passInTheFrame) {
            renderer->drawDeferred();
            EXPECT_TRUE(sameMatrix(renderer->getObjectTransform(0), world, 0.0f)) << c.name;
            drawQuad(10.0f, 0xFFFF0000, 0.08f); // opaque red under the same world: y 0.25 too
        }
        renderer->endScene();
        renderer->present();
        const std::vector<uint32_t> pixels = readBack();
        // Rows: y 0.25 up from the middle (the quads), and the middle.
        const int row = int((1.0f - 0.25f * 2.003f) * 0.5f * float(height));
        const uint32_t expected = c.passInTheFrame ? 0xFFFF0000u : 0xFF00FF00u;
        EXPECT_TRUE(near(pixel(pixels, column(0.2f), row), expected)) << c.name;
        EXPECT_TRUE(near(pixel(pixels, column(0.4f), row), 0xFF000000u)) << c.name; // G twice
        EXPECT_TRUE(near(pixel(pixels, column(0.0f), row), 0xFF000000u)) << c.name;
        renderer->setGlobalObjectTransform(Matrix());
    }
}

// A cull mode requested under the mirror is turned round when requested: a deferred pass inside
// the mirrored pass culls the blended quad as the same draw made at once does (one of the two
// modes culls it), and leaves the caller's cull mode as it was.
TEST_F(DeferredDrawTest, ADeferredPassUnderTheMirrorCullsAsADrawAtOnce)
{
    int shownAtOnce = 0;
    for (uint32_t cull : {uint32_t(CULL_CW), uint32_t(CULL_CCW)}) {
        bool shown[2] = {};
        for (int deferred : {0, 1}) {
            beginFrame();
            renderer->setMirror(true);
            renderer->setRenderState(RS_CULLMODE, cull);
            blend(BLEND_ONE, BLEND_ONE);
            renderer->setDeferMode(deferred);
            drawQuad(10.0f, 0xFFFFFFFF);
            const uint32_t pending = renderer->getRenderState(RS_CULLMODE);
            renderer->drawDeferred();
            EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), pending) << cull;
            renderer->setMirror(false);
            shown[deferred] = near(centreAfterFrame(), 0xFFFFFFFF);
        }
        EXPECT_EQ(shown[1], shown[0]) << "cull " << cull;
        shownAtOnce += shown[0] ? 1 : 0;
    }
    EXPECT_EQ(shownAtOnce, 1);
}

// The states checked above are the caller's again afterwards; the quad itself must have been
// drawn with the factor of its submission, not with the one set before drawDeferred.
TEST_F(DeferredDrawTest, DeferredDrawUsesTheStatesOfItsSubmission)
{
    beginFrame();
    blend(BLEND_ONE, BLEND_ONE);
    renderer->setTextureState(0, TSS_COLORARG1, TA_TFACTOR);
    renderer->setRenderState(RS_TEXTUREFACTOR, 0xFF123456);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    drawQuad(10.0f, 0xFF202020);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 0); // recorded, not drawn yet
    renderer->setRenderState(RS_TEXTUREFACTOR, 0xFF654321);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    EXPECT_TRUE(near(centreAfterFrame(), 0xFF123456));
}

TEST_F(DeferredDrawTest, FailedIndexLockSkipsTheRecording)
{
    beginFrame();
    blend(BLEND_ONE, BLEND_ONE);
    DebugCapture capture;
    // Triangles 1 and 2 of a one-quad buffer do not exist: the lock fails and nothing is recorded.
    renderer->drawIndexedTriangles(makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 10.0f, 0xFFFFFFFF), quadIndices(), 1, 2);
    EXPECT_TRUE(capture.contains("IndexBuffer::lock - FailedToLock static IndexBuffer"));
    EXPECT_TRUE(near(centreAfterFrame(), 0xFF000000));
}

TEST_F(DeferredDrawTest, LinesAreDrawnAtOnceEvenWhenBlended)
{
    beginFrame();
    blend(BLEND_ONE, BLEND_ONE);
    SmartPtr<VertexBuffer> vb = makeVertices({{-0.45f, 0.0f, 10, 0, 0, -1, 0xFFFFFFFF},
                                              {0.45f, 0.0f, 10, 0, 0, -1, 0xFFFFFFFF},
                                              {0.0f, -0.45f, 10, 0, 0, -1, 0xFFFFFFFF},
                                              {0.0f, 0.45f, 10, 0, 0, -1, 0xFFFFFFFF}});
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    // Count -1 from line 1: only the vertical line.
    renderer->drawIndexedLines(vb, makeIndices({0, 1, 2, 3}), 1, -1);
    EXPECT_EQ(calls.lastValue(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::LineList), 2), 1u);
    renderer->endScene();
    const std::vector<uint32_t> pixels = readBack();
    bool vertical = false, horizontal = false;
    for (int dx = -1; dx <= 1; ++dx)
        vertical = vertical || near(pixel(pixels, width / 2 + dx, height / 2 + 10), 0xFFFFFFFF);
    for (int dy = -1; dy <= 1; ++dy)
        horizontal = horizontal || near(pixel(pixels, width / 2 + 10, height / 2 + dy), 0xFFFFFFFF);
    EXPECT_TRUE(vertical);
    EXPECT_FALSE(horizontal);
}

// Two quads in each of two buffers, one adding its colour and one taking it away, sorted so that
// the buffers alternate: far to near add, take, add, take. Each quad spans `side` around its centre.
struct AlternatingQuads {
    SmartPtr<VertexBuffer> adding, taking;
    SmartPtr<IndexBuffer> indices;
};

class AlternatingBlendTest : public DeferredDrawTest {
protected:
    static constexpr uint32_t kGrey = 0xFF808080u;
    // Centres (x) of the four quads far to near, at depths 40, 30, 20, 10; `perDepth` scales
    // centre and side by the depth (a perspective camera shows them all alike). `weighted` gives
    // the buffers blend weights.
    AlternatingQuads makeQuads(const float centres[4], float side, bool perDepth = false, bool weighted = false)
    {
        auto quad = [side, perDepth](float cx, float z, uint32_t c) {
            const float k = perDepth ? z : 1.0f;
            return std::vector<Vertex>{{k * (cx - side), -k * side, z, 0, 0, -1, c},
                                       {k * (cx + side), -k * side, z, 0, 0, -1, c},
                                       {k * (cx + side), k * side, z, 0, 0, -1, c},
                                       {k * (cx - side), k * side, z, 0, 0, -1, c}};
        };
        std::vector<Vertex> adding = quad(centres[0], 40, 0xFFA0A0A0u), taking = quad(centres[1], 30, 0xFF606060u);
        const std::vector<Vertex> adding2 = quad(centres[2], 20, 0xFFA0A0A0u), taking2 = quad(centres[3], 10, 0xFF606060u);
        adding.insert(adding.end(), adding2.begin(), adding2.end());
        taking.insert(taking.end(), taking2.begin(), taking2.end());
        const SmartPtr<IndexBuffer> indices = makeIndices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
        if (weighted)
            return {makeWeightedVertices(adding), makeWeightedVertices(taking), indices};
        return {makeVertices(adding), makeVertices(taking), indices};
    }
    // Submits both buffers, each with its blend operation, after `place` has set the camera and
    // transforms (the orthographic camera when empty), and ends the frame; returns the draws.
    int drawFrame(const AlternatingQuads& q, const std::function<void()>& place = {})
    {
        beginFrame();
        if (place)
            place();
        renderer->clear(Renderer::CLEAR_TARGET, Color(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f), 0, 1.0f);
        blend(BLEND_ONE, BLEND_ONE);
        renderer->setRenderState(RS_BLENDOP, BLENDOP_ADD);
        renderer->drawIndexedTriangles(q.adding, q.indices, 0, -1);
        renderer->setRenderState(RS_BLENDOP, BLENDOP_REVSUBTRACT);
        renderer->drawIndexedTriangles(q.taking, q.indices, 0, -1);
        DeviceCallCounter calls(RendererTestAccess::device(renderer));
        renderer->endScene();
        renderer->present();
        return calls.count(DeviceCall::DrawIndexedPrimitive);
    }
    // The orthographic camera's overscan: x 0.5 lands at 0.5 * 2.003 of the half width.
    uint32_t at(float x) { return pixel(readBack(), int((x * 2.003f + 1.0f) * 0.5f * float(width)), height / 2); }
};

} // namespace

// Quads apart from one another: the draws of one kind gather, one draw per buffer, and each quad
// shows its own blend over the grey.
TEST_F(AlternatingBlendTest, RunsThatShareNoPixelGatherIntoOneDrawEach)
{
    ASSERT_TRUE(createRenderer(256, 48)); // room for four quads in cells of their own
    const float centres[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
    EXPECT_EQ(drawFrame(makeQuads(centres, 0.02f)), 2);
    EXPECT_TRUE(near(at(-0.375f), 0xFFFFFFFFu)); // 0x80 + 0xA0, saturated
    EXPECT_TRUE(near(at(-0.125f), 0xFF202020u));
    EXPECT_TRUE(near(at(0.125f), 0xFFFFFFFFu));
    EXPECT_TRUE(near(at(0.375f), 0xFF202020u));
    EXPECT_TRUE(near(at(0.25f), kGrey));
}

// All four on one spot: saturation makes the order show (add, take, add, take leaves 0x9F; the
// draws gathered by buffer would leave 0x3F), so each run stays a draw of its own.
TEST_F(AlternatingBlendTest, RunsThatShareAPixelKeepTheirOrder)
{
    const float centres[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(drawFrame(makeQuads(centres, 0.3f)), 4);
    EXPECT_TRUE(near(at(0.0f), 0xFF9F9F9Fu));
}

// Under a perspective camera quads at four depths line up on one spot only once divided by their
// depth: the batching measures them as the device draws them.
TEST_F(AlternatingBlendTest, RunsMeetWhereThePerspectiveMakesThemMeet)
{
    ASSERT_TRUE(createRenderer(256, 48));
    const float centres[4] = {0.05f, 0.05f, 0.05f, 0.05f}; // x / z = 0.05: a tenth of the half width
    EXPECT_EQ(drawFrame(makeQuads(centres, 0.01f, true), [this] { perspectiveCamera(); }), 4);
    EXPECT_TRUE(near(pixel(readBack(), int(0.55f * float(width)), height / 2), 0xFF9F9F9Fu));
}

// The quads meet on the camera's axis only through every part of the view the device draws them
// in: the object's matrix, the camera and the global view after it, and the mirrored y. Measured
// through less, they stand apart at their four depths and their runs would gather out of order.
TEST_F(AlternatingBlendTest, RunsAreMeasuredInTheViewTheyAreDrawnIn)
{
    ASSERT_TRUE(createRenderer(256, 48));
    const float centres[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    drawFrame(makeQuads(centres, 0.02f, true), [this] {
        perspectiveCamera();
        Matrix object, camera, globalView;
        object.setTranslation(12.0f, 6.0f, 0.0f);
        camera.setTranslation(6.0f, -6.0f, 0.0f);
        globalView.setTranslation(6.0f, 0.0f, 0.0f);
        renderer->setGlobalViewTransform(globalView);
        renderer->viewFlipY = true;
        renderer->setObjectTransform(object, 0);
        renderer->setViewTransform(camera); // the eye at (12, 6) once mirrored: the quads ahead
    });
    EXPECT_TRUE(near(pixel(readBack(), width / 2, height / 2), 0xFF9F9F9Fu));
}

// Under a global object transform the runs are measured where the device draws them, by the
// stored world matrix that holds it once. Four quads at four depths, each placed so that the
// shift of 6 to the right brings it onto the camera's axis: there they share a pixel and keep
// their order; measured shifted twice they would stand apart and gather out of order.
TEST_F(AlternatingBlendTest, RunsAreMeasuredUnderTheGlobalObjectTransformOnce)
{
    ASSERT_TRUE(createRenderer(256, 48));
    // x = -6 at each depth (makeQuads scales the centre by the depth).
    const float centres[4] = {-6.0f / 40.0f, -6.0f / 30.0f, -6.0f / 20.0f, -6.0f / 10.0f};
    drawFrame(makeQuads(centres, 0.01f, true), [this] {
        perspectiveCamera();
        Matrix shift;
        shift.setTranslation(6.0f, 0.0f, 0.0f);
        renderer->setGlobalObjectTransform(shift);
        renderer->setObjectTransform(Matrix(), 0);
    });
    renderer->setGlobalObjectTransform(Matrix());
    EXPECT_TRUE(near(pixel(readBack(), width / 2, height / 2), 0xFF9F9F9Fu));
}

// The device places blended vertices by the first world matrix alone, as every other (it does no
// vertex blending): the sorter measures them so, whatever the vertex-blend state and the other
// world matrices say. Read elsewhere than from their positions, the quads on one spot would seem
// apart and their runs gather out of order.
TEST_F(AlternatingBlendTest, BlendedVerticesAreMeasuredWhereTheDeviceDrawsThem)
{
    ASSERT_TRUE(createRenderer(256, 48));
    const float centres[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    drawFrame(makeQuads(centres, 0.02f, false, true), [this] {
        renderer->setRenderState(RS_VERTEXBLEND, 1);
        Matrix aside;
        aside.setTranslation(0.5f, 0.0f, 0.0f);
        renderer->setObjectTransform(aside, 1);
    });
    EXPECT_TRUE(near(at(0.0f), 0xFF9F9F9Fu));
    EXPECT_TRUE(near(at(0.25f), kGrey));
}

// The sorted triangles' indices reach GL once per scene end, as one list the runs are drawn from.
TEST_F(DeferredDrawTest, SortedRunsShareOneIndexUploadPerSceneEnd)
{
    SmartPtr<VertexBuffer> far = makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 20.0f, kHalfRed);
    SmartPtr<VertexBuffer> nearer = makeQuad(-0.2f, -0.2f, 0.2f, 0.2f, 10.0f, kHalfGreen);
    SmartPtr<IndexBuffer> indices = quadIndices();
    platform::Device* device = RendererTestAccess::device(renderer);
    // The first frames also fill the buffers and the streaming index storage.
    for (int frame = 0; frame < 5; ++frame) {
        beginFrame();
        blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        renderer->drawIndexedTriangles(nearer, indices, 0, -1);
        renderer->drawIndexedTriangles(far, indices, 0, -1);
        DeviceCallCounter calls(device);
        const uint64_t before = device->stats().bufferBytes;
        renderer->endScene();
        if (frame == 4) {
            EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 2);
            EXPECT_EQ(device->stats().bufferBytes - before, 4u * 3u * 2u); // four triangles' 16-bit indices
        }
        renderer->present();
    }
    EXPECT_TRUE(near(pixel(readBack(), width / 2, height / 2), kRedThenGreen));
}
