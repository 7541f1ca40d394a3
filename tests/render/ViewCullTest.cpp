#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "core/Frustum.h"
#include "core/MathHelpers.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"
#include "render/culling/ClipVolume.h"
#include "render/culling/CullingCache.h"

#include <algorithm>
#include <limits>
#include <vector>

using platform::DeviceCall;

namespace {

// The engine's perspective camera at the origin looking down +z.
Matrix perspectiveToClip()
{
    Matrix projection;
    projection.setProjection(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false), 1.0f);
    return projection;
}

class ViewCullTest : public RenderFixture {
protected:
    // A scene on black under the orthographic camera, unlit and unculled.
    void beginUnlitScene()
    {
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
        orthoCamera();
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_LIGHTING, 0);
    }

    // Unlit, unculled, linear fog from 40 to `fogEnd`, added with depth writes as asked.
    void additiveUnderFog(float fogEnd, bool writesDepth)
    {
        orthoCamera();
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setRenderState(RS_FOGENABLE, 1);
        renderer->setRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
        renderer->setRenderState(RS_FOGSTART, floatToDWord(40.0f));
        renderer->setRenderState(RS_FOGEND, floatToDWord(fogEnd));
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
        renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
        renderer->setRenderState(RS_ZWRITEENABLE, writesDepth ? 1 : 0);
        renderer->setDeferMode(0);
    }

    // 1024 thin quads side by side from x = -2.1 to 1.9, blue and green by turns; the camera sees
    // x from about -0.5 to 0.5 (its projection doubles x): eight runs of 256 triangles, half a
    // unit wide each, of which runs 3 to 5 show.
    static constexpr int kStripQuads = 1024;
    static std::vector<Vertex> stripOfQuads()
    {
        std::vector<Vertex> vertices;
        for (int q = 0; q < kStripQuads; ++q) {
            const float x0 = -2.1f + 4.0f * float(q) / float(kStripQuads);
            const float x1 = -2.1f + 4.0f * float(q + 1) / float(kStripQuads);
            const uint32_t c = (q % 2) ? 0xFF40A020u : 0xFF2060C0u;
            vertices.push_back({x0, 0.2f, 50.0f, 0, 0, -1, c});
            vertices.push_back({x1, 0.2f, 50.0f, 0, 0, -1, c});
            vertices.push_back({x1, -0.2f, 50.0f, 0, 0, -1, c});
            vertices.push_back({x0, -0.2f, 50.0f, 0, 0, -1, c});
        }
        return vertices;
    }
    // The strip's triangles, quad (q + shift) % kStripQuads at the place of quad q.
    static std::vector<int> stripIndices(int shift)
    {
        std::vector<int> indices;
        for (int q = 0; q < kStripQuads; ++q)
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(4 * ((q + shift) % kStripQuads) + k);
        return indices;
    }
    // Whether every pixel of the middle row was drawn over the black.
    ::testing::AssertionResult middleRowDrawn()
    {
        const std::vector<uint32_t> pixels = readBack();
        for (int x = 0; x < width; ++x)
            if (pixel(pixels, x, height / 2) == 0xFF000000u)
                return ::testing::AssertionFailure() << "black at " << x;
        return ::testing::AssertionSuccess();
    }
};

// A back buffer with alpha, which an additive draw changes even where its colour adds nothing.
class AlphaTargetCullTest : public ViewCullTest {
protected:
    void adjustProfile(platform::GfxProfile& profile) override { profile.desktopMode.format = platform::Format::A8R8G8B8; }
};

} // namespace

TEST(ClipVolumeTest, ABoxReachesUnlessWhollyBeyondOneSide)
{
    struct Case {
        const char* name;
        bool perspective;
        float low[3];
        float high[3];
        bool reaches;
    };
    const Case cases[] = {
        {"inside", false, {-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}, true},
        {"around the whole volume", false, {-9.0f, -9.0f, -9.0f}, {9.0f, 9.0f, 9.0f}, true},
        {"beyond the right side", false, {1.2f, -0.5f, 0.2f}, {3.0f, 0.5f, 0.8f}, false},
        {"beyond the left side", false, {-3.0f, -0.5f, 0.2f}, {-1.2f, 0.5f, 0.8f}, false},
        {"beyond the top", false, {-0.5f, 1.2f, 0.2f}, {0.5f, 3.0f, 0.8f}, false},
        {"in front of the near side", false, {-0.5f, -0.5f, -3.0f}, {0.5f, 0.5f, -0.2f}, false},
        {"beyond the far side", false, {-0.5f, -0.5f, 1.2f}, {0.5f, 0.5f, 3.0f}, false},
        {"within the margin", false, {1.02f, -0.5f, 0.2f}, {1.04f, 0.5f, 0.8f}, true},
        {"beyond two sides, each only in part", false, {0.5f, 0.5f, 0.5f}, {3.0f, 3.0f, 0.6f}, true},
        {"a corner beyond the right and the top, the rest outside apart", false, {1.5f, -3.0f, 0.5f},
         {3.0f, -1.5f, 0.6f}, false},
        {"behind the eye", true, {-10.0f, -10.0f, -50.0f}, {10.0f, 10.0f, -20.0f}, false},
        {"ahead of the eye", true, {-10.0f, -10.0f, 20.0f}, {10.0f, 10.0f, 50.0f}, true},
        {"from behind the eye to far ahead", true, {-1.0f, -1.0f, -100.0f}, {1.0f, 1.0f, 9000.0f}, true},
        {"beside the eye, wholly off to the right", true, {100.0f, -1.0f, 1.0f}, {200.0f, 1.0f, 10.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix toClip = c.perspective ? perspectiveToClip() : Matrix();
        EXPECT_EQ(ClipVolume::boxReaches(toClip, c.low, c.high, 0.05f), c.reaches);
    }
}

// A box of no numbers is never taken for one beyond the view.
TEST(ClipVolumeTest, NoNumberReaches)
{
    Matrix broken;
    broken.m[3][3] = std::numeric_limits<float>::quiet_NaN();
    const float low[3] = {2.0f, 2.0f, 2.0f}, high[3] = {3.0f, 3.0f, 3.0f};
    EXPECT_TRUE(ClipVolume::boxReaches(broken, low, high, 0.05f));
}

// A list drawn at once that lies wholly outside the view never reaches the device, and the
// states set before it still reach the next draw.
TEST_F(ViewCullTest, GeometryOutsideTheViewIsNotDrawn)
{
    beginUnlitScene();
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    const SmartPtr<IndexBuffer> quad = quadIndices();
    renderer->drawIndexedTriangles(makeQuad(3.0f, -0.5f, 4.0f, 0.5f, 50.0f, 0xFFFF0000), quad, 0, -1);
    renderer->drawIndexedTriangles(makeQuad(-0.5f, -0.5f, 0.5f, 0.5f, -20.0f, 0xFFFF0000), quad, 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 0);
    const int faces = Renderer::facesDrawn;
    // Set between the skipped draws and the next one: blending, which the next draw shows.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);
    // The camera's projection doubles x and y: the second square reaches past the right side.
    renderer->drawIndexedTriangles(makeQuad(-0.2f, -0.2f, 0.2f, 0.2f, 50.0f, 0xFF204060), quad, 0, -1);
    renderer->drawIndexedTriangles(makeQuad(-0.2f, -0.2f, 0.8f, 0.2f, 50.0f, 0xFF204060), quad, 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 2);
    EXPECT_EQ(Renderer::facesDrawn, faces + 4);
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_TRUE(near(pixel(pixels, width / 2, height / 2), 0xFF4080C0));
    EXPECT_TRUE(near(pixel(pixels, width * 7 / 8, height / 2), 0xFF204060));
    EXPECT_TRUE(near(pixel(pixels, width / 8, height / 2), 0xFF000000));
}

// Blended lists waiting for the depth sort keep their part in it wherever they lie.
TEST_F(ViewCullTest, DeferredListsAreKept)
{
    renderer->beginScene();
    orthoCamera();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->drawIndexedTriangles(makeQuad(3.0f, -0.5f, 4.0f, 0.5f, 50.0f, 0x80FF0000), quadIndices(), 0, -1);
    renderer->drawIndexedTriangles(makeQuad(-0.5f, -0.5f, 0.5f, 0.5f, 20.0f, 0x80FF0000), quadIndices(), 0, -1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->endScene();
    // Both in one run, drawn at the end of the scene.
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 2);
}

// A buffer written again is measured again: moved into the view, it is drawn.
TEST_F(ViewCullTest, RewrittenVerticesAreMeasuredAgain)
{
    renderer->beginScene();
    orthoCamera();
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    SmartPtr<VertexBuffer> vb = makeQuad(3.0f, -0.2f, 4.0f, 0.2f, 50.0f, 0xFFFFFFFF);
    renderer->drawIndexedTriangles(vb, quadIndices(), 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 0);
    Vertex* v = reinterpret_cast<Vertex*>(vb->lock(0, -1, false));
    ASSERT_TRUE(v);
    for (int i = 0; i < 4; ++i)
        v[i].x -= 3.5f;
    vb->unLock();
    renderer->drawIndexedTriangles(vb, quadIndices(), 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1);
    renderer->endScene();
}

// An additive list wholly past the end of a linear fog adds the fog's black: it is skipped,
// unless it writes depth or stencil, or the fog's colour is not black.
TEST_F(ViewCullTest, AdditiveListsPastTheFogAreNotDrawn)
{
    struct Case {
        const char* name;
        float quadDepth;
        bool writesDepth;
        bool stencil;
        bool keepGreyFog; // the fog colour locked against the additive draw's black
        bool drawn;
    };
    const Case cases[] = {
        {"past the fog", 80.0f, false, false, false, false},
        {"inside the fog", 50.0f, false, false, false, true},
        {"past the fog, writing depth", 80.0f, true, false, false, true},
        {"past the fog, with stencil", 80.0f, false, true, false, true},
        {"past a grey fog", 80.0f, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->beginScene();
        additiveUnderFog(60.0f, c.writesDepth);
        renderer->setRenderState(RS_FOGCOLOR, 0xFF808080u);
        if (c.keepGreyFog)
            renderer->setStateChangeable(RS_FOGCOLOR, false);
        renderer->setRenderState(RS_STENCILENABLE, c.stencil ? 1 : 0);
        DeviceCallCounter calls(RendererTestAccess::device(renderer));
        renderer->drawIndexedTriangles(makeQuad(-0.2f, -0.2f, 0.2f, 0.2f, c.quadDepth, 0xFF204060), quadIndices(), 0, -1);
        EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), c.drawn ? 1 : 0);
        renderer->setStateChangeable(RS_FOGCOLOR, true);
        renderer->endScene();
    }
}

// What the skip relies on: where the fog is whole, an additive draw adds exactly nothing. (This
// one writes depth, so it is drawn.)
TEST_F(ViewCullTest, WholeFogAddsNothing)
{
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.2f, 0.4f, 0.6f, 1), 0, 1.0f);
    additiveUnderFog(45.0f, true);
    const SmartPtr<VertexBuffer> far = makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 60.0f, 0xFF30C090);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->drawIndexedTriangles(far, quadIndices(), 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1);
    renderer->setDeferMode(1);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    const uint32_t clear = pixel(pixels, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(pixel(pixels, x, y), clear) << x << "," << y;
}

// A long list reaches the device only in the runs of triangles that can show, in their order;
// what shows is what the whole list would show.
TEST_F(ViewCullTest, LongListsGoInTheRunsThatShow)
{
    beginUnlitScene();
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    const int faces = Renderer::facesDrawn;
    renderer->drawIndexedTriangles(makeVertices(stripOfQuads()), makeIndices(stripIndices(0)), 0, -1);
    EXPECT_EQ(Renderer::facesDrawn, faces + 2 * kStripQuads);
    // Runs 3 to 5 go as one draw.
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1);
    EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::TriangleList), 3u * 768u),
              1);
    EXPECT_EQ(calls.lastValue(DeviceCall::DrawIndexedPrimitive, uint32_t(platform::PrimitiveType::TriangleList),
                              3u * 768u),
              768u);
    renderer->endScene();
    renderer->present();
    EXPECT_TRUE(middleRowDrawn());
}

// Indices written again are measured again: the same vertices and range, the quads that show now
// in runs 7, 0 and 1, are drawn where they are.
TEST_F(ViewCullTest, RewrittenIndicesAreMeasuredAgain)
{
    const SmartPtr<VertexBuffer> vb = makeVertices(stripOfQuads());
    const SmartPtr<IndexBuffer> ib = makeIndices(stripIndices(0));
    beginUnlitScene();
    renderer->drawIndexedTriangles(vb, ib, 0, -1);
    renderer->endScene();
    renderer->present();
    ASSERT_TRUE(middleRowDrawn());

    const std::vector<int> moved = stripIndices(kStripQuads / 2);
    int* out = ib->lockInt(0, -1, true);
    ASSERT_TRUE(out);
    std::copy(moved.begin(), moved.end(), out);
    ib->unLockInt(false);
    beginUnlitScene();
    renderer->drawIndexedTriangles(vb, ib, 0, -1);
    renderer->endScene();
    renderer->present();
    EXPECT_TRUE(middleRowDrawn());
}

// The device places blended vertices by the first world matrix alone (it does no vertex
// blending): the culler measures them so, whatever the vertex-blend state and the other world
// matrices say, and draws the runs that show.
TEST_F(ViewCullTest, BlendedVerticesAreMeasuredWhereTheDeviceDrawsThem)
{
    beginUnlitScene();
    renderer->setRenderState(RS_VERTEXBLEND, 1);
    Matrix aside;
    aside.setTranslation(3.0f, 0.0f, 0.0f);
    renderer->setObjectTransform(aside, 1);
    renderer->drawIndexedTriangles(makeWeightedVertices(stripOfQuads()), makeIndices(stripIndices(0)), 0, -1);
    renderer->endScene();
    renderer->present();
    EXPECT_TRUE(middleRowDrawn());
}

// On a target that keeps alpha, an additive list past a black fog still adds its alpha there:
// it is drawn, and only the alpha changes.
TEST_F(AlphaTargetCullTest, AdditiveListsPastTheFogStillWriteAlpha)
{
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.2f, 0.4f, 0.6f, 0.0f), 0, 1.0f);
    additiveUnderFog(60.0f, false);
    renderer->drawIndexedTriangles(makeQuad(-0.2f, -0.2f, 0.2f, 0.2f, 80.0f, 0xFF30C090), quadIndices(), 0, -1);
    renderer->setDeferMode(1);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    const uint32_t clear = pixel(pixels, 0, 0);
    ASSERT_EQ(clear >> 24, 0u) << "the target keeps no alpha";
    EXPECT_EQ(pixel(pixels, width / 2, height / 2), clear | 0xFF000000u);
}

// The boxes are kept by the buffers' versions: contents written over leave theirs behind, and
// the cache lets go of them once they have not been asked for in a while, keeping what is.
TEST_F(ViewCullTest, TheCacheLetsGoOfContentsNoLongerDrawn)
{
    CullingCache cache;
    const SmartPtr<VertexBuffer> vb = makeVertices(stripOfQuads());
    const SmartPtr<IndexBuffer> ib = makeIndices(stripIndices(0));
    ASSERT_TRUE(cache.bufferBox(*vb).known());
    ASSERT_EQ(cache.runBoxes(*vb, *ib, 0, 2 * kStripQuads).size(), 8u);
    EXPECT_EQ(cache.size(), 2u);
    for (int frame = 0; frame < 3 * int(CullingCache::kKeptScenes); ++frame) {
        // A buffer written each frame, as particles are; the strip stays as it is.
        if (frame % 2 == 0) {
            vb->lock(0, 1, false);
            vb->unLock();
        }
        cache.newScene();
        cache.bufferBox(*vb);
        cache.runBoxes(*vb, *ib, 0, 2 * kStripQuads);
        EXPECT_LE(cache.size(), 2u * (CullingCache::kKeptScenes + 1)) << frame;
    }
    for (int scene = 0; scene < 2 * int(CullingCache::kKeptScenes); ++scene) {
        cache.newScene();
        cache.bufferBox(*vb);
    }
    EXPECT_EQ(cache.size(), 1u);
}
