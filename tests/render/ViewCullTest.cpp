// The culler: the clip volume alone; lists outside the view, deferred lists, rewritten
// vertices; the skip past a black fog; long lists in runs (rewritten indices, blended vertices);
// the cache; then its edges: two ranges of one buffer pair, boxes that are not known, and
// geometry at the view's edge and at the fog's end against the device's own picture.
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "core/Frustum.h"
#include "core/MathHelpers.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"
#include "render/culling/ClipVolume.h"
#include "render/culling/CullingCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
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

    // 1024 thin quads side by side from x = -2.1 to 1.9 at depth z, blue and green by turns (or
    // the colours given); the camera sees x from about -0.5 to 0.5 (its projection doubles x):
    // eight runs of 256 triangles, half a unit wide each, of which runs 3 to 5 show.
    static constexpr int kStripQuads = 1024;
    static std::vector<Vertex> stripOfQuads(float z = 50.0f, uint32_t even = 0xFF2060C0u, uint32_t odd = 0xFF40A020u)
    {
        std::vector<Vertex> vertices;
        for (int q = 0; q < kStripQuads; ++q) {
            const float x0 = -2.1f + 4.0f * float(q) / float(kStripQuads);
            const float x1 = -2.1f + 4.0f * float(q + 1) / float(kStripQuads);
            const uint32_t c = (q % 2) ? odd : even;
            vertices.push_back({x0, 0.2f, z, 0, 0, -1, c});
            vertices.push_back({x1, 0.2f, z, 0, 0, -1, c});
            vertices.push_back({x1, -0.2f, z, 0, 0, -1, c});
            vertices.push_back({x0, -0.2f, z, 0, 0, -1, c});
        }
        return vertices;
    }
    // The strip's triangles, quad (q + shift) % kStripQuads at the place of quad q; the strip's
    // vertices start at `base`.
    static std::vector<int> stripIndices(int shift, int base = 0)
    {
        std::vector<int> indices;
        for (int q = 0; q < kStripQuads; ++q)
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + 4 * ((q + shift) % kStripQuads) + k);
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
    // Whether every pixel of the middle row is near `argb`.
    ::testing::AssertionResult middleRowIs(uint32_t argb)
    {
        const std::vector<uint32_t> pixels = readBack();
        for (int x = 0; x < width; ++x)
            if (!near(pixel(pixels, x, height / 2), argb))
                return ::testing::AssertionFailure()
                       << ::testing::PrintToString(pixel(pixels, x, height / 2)) << " at " << x;
        return ::testing::AssertionSuccess();
    }

    // The back buffer after one unlit scene on black in which `draw` ran.
    std::vector<uint32_t> picture(const std::function<void()>& draw)
    {
        beginUnlitScene();
        draw();
        renderer->endScene();
        renderer->present();
        return readBack();
    }
    // The list drawn by the device itself, as the Renderer would hand it on whole, under the
    // states the Renderer sets for it (a draw of no triangles sets them).
    void drawnByTheDevice(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib)
    {
        renderer->drawIndexedTriangles(vb, ib, 0, 0);
        vb->setActive(0);
        ib->setActive();
        ASSERT_FALSE(platform::failed(RendererTestAccess::device(renderer)->drawIndexedPrimitive(
            platform::PrimitiveType::TriangleList, 0, uint32_t(vb->getVertexCount()), 0,
            uint32_t(ib->getIndexCount() / 3))));
    }
    // A number from low to high, the same sequence in every run.
    float between(double low, double high) { return float(low + (high - low) * (double(numbers()) / 4294967296.0)); }
    std::mt19937 numbers{73};

    // How many pixels of two pictures differ.
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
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

// Two ranges of one buffer pair are measured apart. The index buffer holds the strip at depth
// 50 (its first 2048 triangles, showing in runs 3 to 5) and then a red copy in front of it
// turned half way round (showing in its runs 7, 0 and 1); each range, drawn after the others,
// shows its own geometry where the range drawn before showed none.
TEST_F(ViewCullTest, TwoRangesOfOneBufferPairAreMeasuredApart)
{
    const uint32_t red = 0xFFC04020u;
    std::vector<Vertex> vertices = stripOfQuads(50.0f);
    const std::vector<Vertex> front = stripOfQuads(40.0f, red, red);
    vertices.insert(vertices.end(), front.begin(), front.end());
    std::vector<int> indices = stripIndices(0);
    const std::vector<int> turned = stripIndices(kStripQuads / 2, 4 * kStripQuads);
    indices.insert(indices.end(), turned.begin(), turned.end());
    const SmartPtr<VertexBuffer> vb = makeVertices(vertices);
    const SmartPtr<IndexBuffer> ib = makeIndices(indices);
    const int strip = 2 * kStripQuads;
    struct Range {
        const char* name;
        int first;
        int count;
        bool red; // the middle row red (else blue and green)
    };
    const Range ranges[] = {
        {"the strip: its triangles from the first", 0, strip, false},
        {"the red copy: as many from the strip's end", strip, strip, true},
        {"both: from the first, twice as many", 0, 2 * strip, true},
        {"the strip again", 0, strip, false},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        beginUnlitScene();
        renderer->drawIndexedTriangles(vb, ib, r.first, r.count);
        renderer->endScene();
        renderer->present();
        if (r.red) {
            EXPECT_TRUE(middleRowIs(red));
        } else {
            EXPECT_TRUE(middleRowDrawn());
            EXPECT_FALSE(middleRowIs(red));
        }
    }
}

// A box with no place to test is drawn, never culled: the buffer's box when a vertex of no
// number lies in it (in no triangle), and a run's when one of its triangles reaches a vertex of
// no number or an index past the vertices. The odd triangle (two corners the same, so it covers
// nothing whatever its third is) lies in run 4, among quads that show.
TEST_F(ViewCullTest, BoxesThatAreNotKnownAreDrawn)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        bool noNumberVertex; // a vertex of no number after the strip's
        int oddCorner;       // the odd triangle's third corner (-1: no odd triangle)
    };
    const int past = 4 * kStripQuads;
    const Case cases[] = {
        {"a vertex of no number in no triangle", true, -1},
        {"a vertex of no number in a run that shows", true, past},
        {"an index past the vertices in a run that shows", false, past + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vertex> vertices = stripOfQuads();
        if (c.noNumberVertex)
            vertices.push_back({none, none, 50.0f, 0, 0, -1, 0xFFFFFFFFu});
        std::vector<int> indices = stripIndices(0);
        if (c.oddCorner >= 0) {
            const int at = 3 * (4 * 256 + 100), corner = 4 * 600;
            indices.insert(indices.begin() + at, {corner, corner, c.oddCorner});
        }
        beginUnlitScene();
        DeviceCallCounter calls(RendererTestAccess::device(renderer));
        renderer->drawIndexedTriangles(makeVertices(vertices), makeIndices(indices), 0, -1);
        EXPECT_EQ(calls.count(DeviceCall::DrawIndexedPrimitive), 1);
        renderer->endScene();
        renderer->present();
        EXPECT_TRUE(middleRowDrawn());
    }
}

// Far from the origin the culler's sums and the device's round apart by hundredths of a pixel,
// and the pixel centres of the first column and the first row lie on the view's left and top
// edges. A quad far out (coordinates in the thousands, scaled and sheared into the view) whose
// side lies within a few roundings of one of those edges, on either side of it, is drawn
// wherever the device draws it: the picture is the device's own, pixel for pixel.
TEST_F(ViewCullTest, GeometryAtTheViewsEdgeIsDrawnAsTheDeviceDrawsIt)
{
    // The camera's projection scales x and y by 2.003.
    const double edge = 1.0 / 2.003;
    for (int k = 0; k < 24; ++k) {
        const float scale = between(0.5, 2.0), shear = between(-1.0, 1.0);
        const float x = between(200, 3000), y = between(200, 3000), z = between(200, 3000);
        const SmartPtr<VertexBuffer> vb = makeQuad(x - 0.2f, y - 0.2f, x + 0.2f, y + 0.2f, z, 0xFFFFFFFFu);
        const SmartPtr<IndexBuffer> ib = quadIndices();
        for (int axis = 0; axis < 2; ++axis) {
            // Along x its right side at the left edge; along y its lower side at the top edge.
            const double side = axis == 0 ? double(x) + 0.2 : double(y) - 0.2;
            const double at = axis == 0 ? -edge : edge;
            Matrix world;
            world.m[axis][axis] = scale;
            world.m[2][axis] = shear;
            world.m[3][1 - axis] = axis == 0 ? -y : -x;
            world.m[3][2] = 50.0f - z;
            // From three roundings inside the edge to three beyond it.
            const float outwards = std::copysign(std::numeric_limits<float>::infinity(), float(at));
            float shift = float(at - (side * double(scale) + double(z) * double(shear)));
            for (int step = 0; step < 3; ++step)
                shift = std::nextafter(shift, -outwards);
            for (int step = -3; step <= 3; ++step, shift = std::nextafter(shift, outwards)) {
                world.m[3][axis] = shift;
                const std::vector<uint32_t> drawn = picture([&] {
                    renderer->setObjectTransform(world, 0);
                    renderer->drawIndexedTriangles(vb, ib, 0, -1);
                });
                const std::vector<uint32_t> device = picture([&] {
                    renderer->setObjectTransform(world, 0);
                    drawnByTheDevice(vb, ib);
                });
                EXPECT_EQ(differing(drawn, device), 0)
                    << "quad " << k << (axis == 0 ? " at the left edge" : " at the top edge") << ", step " << step;
            }
        }
    }
}

// An additive quad far from the origin (coordinates in the thousands), turned every way, whose
// nearest corner lies within a few roundings of the end of a black fog that falls off within a
// thousandth: the device's float sums put that corner a little short of the end now and then,
// where its fog lets some light through. The skip past the fog leaves all of that to the
// device: the picture is the device's own, pixel for pixel.
TEST_F(ViewCullTest, GeometryAtTheFogsEndIsDrawnAsTheDeviceDrawsIt)
{
    const float fogEnd = 60.0f;
    for (int k = 0; k < 24; ++k) {
        const float x = between(200, 3000), y = between(200, 3000), z = between(200, 3000);
        const SmartPtr<VertexBuffer> vb = makeQuad(x - 0.2f, y - 0.2f, x + 0.2f, y + 0.2f, z, 0xFFFFFFFFu);
        const SmartPtr<IndexBuffer> ib = quadIndices();
        // A turn from a unit quaternion; the quad's middle brought before the camera.
        float q[4];
        float length = 0.0f;
        for (float& c : q) {
            c = between(-1.0, 1.0);
            length += c * c;
        }
        for (float& c : q)
            c /= std::sqrt(length);
        const float a = q[0], b = q[1], c = q[2], d = q[3];
        Matrix world;
        world.m[0][0] = a * a + b * b - c * c - d * d;
        world.m[0][1] = 2 * (b * c + a * d);
        world.m[0][2] = 2 * (b * d - a * c);
        world.m[1][0] = 2 * (b * c - a * d);
        world.m[1][1] = a * a - b * b + c * c - d * d;
        world.m[1][2] = 2 * (c * d + a * b);
        world.m[2][0] = 2 * (b * d + a * c);
        world.m[2][1] = 2 * (c * d - a * b);
        world.m[2][2] = a * a - b * b - c * c + d * d;
        for (int j = 0; j < 2; ++j)
            world.m[3][j] = -(x * world.m[0][j] + y * world.m[1][j] + z * world.m[2][j]);
        // The nearest corner's depth before the shift along z, in exact sums.
        double nearest = std::numeric_limits<double>::infinity();
        for (float cx : {x - 0.2f, x + 0.2f})
            for (float cy : {y - 0.2f, y + 0.2f})
                nearest = std::min(nearest, double(cx) * world.m[0][2] + double(cy) * world.m[1][2] +
                                                double(z) * world.m[2][2]);
        // From three roundings short of the end to three past it.
        const float far = std::numeric_limits<float>::infinity();
        float shift = float(double(fogEnd) - nearest);
        for (int step = 0; step < 3; ++step)
            shift = std::nextafter(shift, -far);
        for (int step = -3; step <= 3; ++step, shift = std::nextafter(shift, far)) {
            world.m[3][2] = shift;
            const auto underFog = [&] {
                additiveUnderFog(fogEnd, false);
                renderer->setRenderState(RS_FOGSTART, floatToDWord(fogEnd - 1e-3f));
                renderer->setObjectTransform(world, 0);
            };
            const std::vector<uint32_t> drawn = picture([&] {
                underFog();
                renderer->drawIndexedTriangles(vb, ib, 0, -1);
                renderer->setDeferMode(1);
            });
            const std::vector<uint32_t> device = picture([&] {
                underFog();
                drawnByTheDevice(vb, ib);
                renderer->setDeferMode(1);
            });
            EXPECT_EQ(differing(drawn, device), 0) << "quad " << k << ", step " << step;
        }
    }
}
