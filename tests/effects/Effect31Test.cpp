#include "core/FileIO.h"
#include "effects/Effect31.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/MeshSummary.h"
#include "tests/support/EffectFixture.h"
#include "tests/support/ScreenProjection.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int loadingScreenCalls = 0;
void countLoadingScreen() { ++loadingScreenCalls; }

class Effect31Test : public EffectFixture {
protected:
    SmartPtr<Effect31> make()
    {
        SmartPtr<Effect31> e = new Effect31(renderer);
        e->init();
        spy->name(e.get(), "effect31");
        for (int i = 0; i < e->textures.getSize(); ++i)
            spy->name(e->textures[i].get(), "ring" + std::to_string(i));
        return e;
    }
    static std::uint32_t texel(Effect31& e, int ring, int x, int y)
    {
        SmartPtr<Image> image = e.textures[ring]->getImage(0);
        return image->getPixels()[y * image->getWidth() + x];
    }
};

int channelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)));
    return most;
}

} // namespace

TEST_F(Effect31Test, InitMakesSixteenRingTexturesAdvancingTheLoadingScreenBeforeEach)
{
    loadingScreenCalls = 0;
    const FileOpenHook previous = setFileOpenHook(countLoadingScreen);
    const int from = spy->mark();
    SmartPtr<Effect31> e = make();
    setFileOpenHook(previous);
    EXPECT_EQ(loadingScreenCalls, 16);

    EXPECT_EQ(e->copyCount, 16);
    EXPECT_EQ(e->cellSize, 8.0f);
    EXPECT_EQ(e->cellAngle, 0.6283185f);
    EXPECT_EQ(e->time, 0.0);
    ASSERT_EQ(e->textures.getSize(), 16);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(e->textures[i]);
        EXPECT_EQ(e->textures[i]->getImage(0)->getWidth(), 256);
        EXPECT_EQ(e->textures[i]->getImage(0)->getHeight(), 256);
        EXPECT_TRUE(e->textures[i]->hasMipmaps());
        // The second level is made from the first.
        ASSERT_TRUE(e->textures[i]->getImage(1));
    }
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 16 + 2);

    Mesh& plane = *e->plane;
    MeshSummary expected;
    expected.vertices = 4;
    expected.triangles = 2;
    expected.colors = 1;
    EXPECT_EQ(MeshSummary::of(plane), expected);
    const float corners[4][4] = {{-1000, 1000, 0, 0}, {1000, 1000, 1, 0}, {1000, -1000, 1, 1}, {-1000, -1000, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(plane.getVertex(k).x, corners[k][0]);
        EXPECT_EQ(plane.getVertex(k).y, 0.0f);
        EXPECT_EQ(plane.getVertex(k).z, corners[k][1]);
        EXPECT_EQ(plane.getTextureVertexSet(0)->getVertex(k).coords[0], corners[k][2]);
        EXPECT_EQ(plane.getTextureVertexSet(0)->getVertex(k).coords[1], corners[k][3]);
    }
}

// Which rings a texel belongs to: both bounds 8 (i - 0.5) and 8 (i + 1.5) included.
TEST_F(Effect31Test, RingTexelTable)
{
    SmartPtr<Effect31> e = make();
    const struct {
        int ring, x, y;
        std::uint32_t value;
    } cases[] = {
        // The centre: u = v = -0.5, w = 2 x 0.5² = 0.5 in ring 0 (a disc of radius 12) only.
        {0, 128, 128, 0x7F7F7F7Fu},
        {1, 128, 128, 0u},
        // Distance 28 straight down (angle 0): u = 0, v = -0.5, w = 0.125.
        {1, 128, 156, 0u},
        {2, 128, 156, 0x1F1F1F1Fu},
        {3, 128, 156, 0x1F1F1F1Fu},
        {4, 128, 156, 0x1F1F1F1Fu},
        {5, 128, 156, 0u},
        // Distance 20 to the right, at a quarter turn (2.5 cells): u = v = 0, black inside.
        {2, 148, 128, 0u},
        {1, 148, 128, 0u},
        // The top edge, distance 128 at half a turn (five whole cells): the outermost ring only.
        {15, 128, 0, 0x7F7F7F7Fu},
        {14, 128, 0, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << " at " << c.x << ", " << c.y);
        EXPECT_EQ(e->ringTexel(c.ring, c.x, c.y), c.value);
        EXPECT_EQ(texel(*e, c.ring, c.x, c.y), c.value);
    }
}

// Cells are shaded alike on both sides (negative angles reduce into one cell like positive
// ones, so the texture is symmetric left to right), and the grey never passes one half.
TEST_F(Effect31Test, TexturesAreSymmetricAndNoChannelPassesHalf)
{
    SmartPtr<Effect31> e = make();
    for (int ring = 0; ring < 16; ++ring) {
        SCOPED_TRACE(ring);
        SmartPtr<Image> image = e->textures[ring]->getImage(0);
        const std::uint32_t* p = image->getPixels();
        int brightest = 0, worst = 0, lit = 0;
        for (int y = 0; y < 256; ++y) {
            for (int dx = 0; dx < 128; ++dx) {
                const std::uint32_t right = p[y * 256 + 128 + dx];
                brightest = std::max(brightest, channelDifference(right, 0));
                brightest = std::max(brightest, channelDifference(p[y * 256 + dx], 0));
                if (dx > 0)
                    worst = std::max(worst, channelDifference(right, p[y * 256 + 128 - dx]));
                lit += right != 0;
            }
        }
        EXPECT_LE(brightest, 127);
        EXPECT_LE(worst, 1);
        EXPECT_GT(lit, 0);
    }
}

TEST_F(Effect31Test, CopiesLagEachOtherBySixHundredthsOfASecond)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(Effect31::copyPose(0.0f, i).equals(Matrix())) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Effect31::copyPose(0.5f, i).equals(Matrix()), i >= 9) << i;
    const Matrix late = Effect31::copyPose(2.0f, 10), early = Effect31::copyPose(1.4f, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(late.m[r][c], early.m[r][c], 1e-5f);
    // The y turn comes first: a point on the y axis is moved by the x and z turns only.
    Vector up(0.0f, 1.0f, 0.0f);
    up.transformPoint(Effect31::copyPose(1.0f, 0));
    Matrix x, z;
    x.rotationX(6.2831853f / 3.22f);
    z.rotationZ(6.2831853f / 4.33f);
    Vector expected(0.0f, 1.0f, 0.0f);
    expected.transformPoint(x * z);
    EXPECT_NEAR((up - expected).length(), 0.0f, 1e-5f);
}

TEST_F(Effect31Test, DrawsSixteenPlanesAdditivelyInTheFrameAndLayerPasses)
{
    SmartPtr<Effect31> e = make();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_LAYER}));

    e->update(0.5);
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_LAYER);
    const std::vector<RendererSpy::Call> drawn = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(drawn.size(), 16u);
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 16u);
    std::vector<std::string> bound;
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(worlds[size_t(i)].matrix.equals(Effect31::copyPose(0.5f, i))) << i;
        bound.push_back("setTexture 0 ring" + std::to_string(i));
    }
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}), bound);
    const std::vector<RendererSpy::Call> calls = spy->between(from);
    const int firstDraw = from + int(std::find_if(calls.begin(), calls.end(),
                                                  [](const RendererSpy::Call& c) {
                                                      return c.kind == RendererRequest::DRAW_TRIANGLES;
                                                  }) -
                                     calls.begin());
    EXPECT_EQ(spy->sequence(from, firstDraw, {RendererRequest::RENDER_STATE, RendererRequest::DEFER_MODE,
                                              RendererRequest::TEXTURE_STATE}),
              (std::vector<std::string>{"renderState LIGHTING=0", "renderState ALPHABLENDENABLE=1",
                                        "renderState SRCBLEND=1", "renderState DESTBLEND=1",
                                        "renderState ZWRITEENABLE=0", "deferMode 0", "textureState 0 ADDRESSU=0",
                                        "textureState 0 ADDRESSV=0", "renderState CULLMODE=0"}));
    for (const RendererSpy::Call& d : drawn)
        EXPECT_FALSE(d.deferred);
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_EQ(spy->pendingRenderState(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(spy->pendingRenderState(RS_DESTBLEND), uint32_t(BLEND_ONE));
    renderer->endScene();

    // Stopped: the clock stands and nothing is drawn.
    e->setRunning(false);
    e->update(1.0);
    EXPECT_EQ(e->time, 0.5);
    renderer->beginScene();
    const int stopped = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(stopped));
    renderer->endScene();
}

// At time 0 the sixteen planes lie flat on each other: seen from above, texel for texel, the
// frame holds the sum of the sixteen textures.
TEST_F(Effect31Test, AtRestTheRingsAddUpSeenFromAbove)
{
    useFrame(64, 64);
    SmartPtr<Effect31> e = make();
    startFrame();
    // 64 texels of 7.8125 units across the frame, centred on the texture's centre.
    screen::orthoLookAt(*renderer, Vector(0.0f, 300.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f), 250.0f * 2.003f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();

    for (int by = 0; by < 64; by += 16) {
        for (int bx = 0; bx < 64; bx += 16) {
            SCOPED_TRACE(testing::Message() << "block " << bx << ", " << by);
            double expected = 0.0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    int sum = 0;
                    for (int ring = 0; ring < 16; ++ring)
                        sum += int(texel(*e, ring, 96 + x, 96 + y) & 255u);
                    expected += std::min(sum, 255);
                }
            expected /= 256.0;
            EXPECT_TRUE(pixels::meanNear(image, width, pixels::Rect{bx, by, bx + 16, by + 16}, expected, expected,
                                         expected, 6.0));
        }
    }
}

// The planes have no normals: under a caller's lighting (and no light on) they still add their
// rings, and the caller's lighting is put back.
TEST_F(Effect31Test, DrawsUnlitUnderTheCallersLighting)
{
    useFrame(64, 64);
    SmartPtr<Effect31> e = make();
    std::vector<uint32_t> pictures[2];
    for (int lit = 0; lit < 2; ++lit) {
        startFrame();
        screen::orthoLookAt(*renderer, Vector(0.0f, 300.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f), 250.0f * 2.003f);
        renderer->disableLights();
        renderer->setRenderState(RS_LIGHTING, uint32_t(lit));
        e->render(nullptr, PASS_FRAME);
        EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), uint32_t(lit));
        pictures[lit] = endFrame();
    }
    EXPECT_GT(pixels::brightest(pictures[1], width, pixels::Rect{0, 0, 64, 64}), 100);
    EXPECT_TRUE(pixels::same(pictures[0], pictures[1], width, height));
}
