#include "core/MathHelpers.h"
#include "effects/Effect16.h"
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

class Effect16Test : public EffectFixture {
protected:
    SmartPtr<Effect16> makeSpots(unsigned seed = 1234u)
    {
        engineSrand(seed);
        SmartPtr<Effect16> e = new Effect16(renderer);
        e->init();
        return e;
    }
    static Effect16PointHolder& holder(Effect16& e) { return *e.holders[0]; }
    // Level set, one update, the mesh built: the shown spots' half sides.
    std::vector<float> shownAt(Effect16& e, float level)
    {
        e.setLevel(level);
        e.update(0.04);
        holder(e).buildMesh(renderer);
        std::vector<float> sides;
        for (const Effect16Point& p : holder(e).points)
            if (p.isShown())
                sides.push_back(p.size);
        return sides;
    }
    // One spot of half side `size` at (x, y) (0..1), alone in the holder.
    static void oneSpot(Effect16& e, float x, float y, float size)
    {
        Effect16PointHolder& h = holder(e);
        h.points.setSize(0);
        Effect16Point p;
        p.x = x;
        p.y = y;
        p.baseSize = size - 1.0f;
        p.size = p.baseSize;
        h.points.add(p);
        e.setLevel(1.0f);
        e.update(0.0);
    }
    void awayCamera(float turn, float x)
    {
        Matrix camera;
        camera.rotationY(turn);
        camera.setTranslation(x, 40.0f, -250.0f);
        renderer->setViewTransform(camera);
        renderer->setFrustum(Frustum(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 5000.0f, false));
    }
};

int grey(uint32_t pixel)
{
    return int(pixel & 255u);
}

} // namespace

// White at the centre, falling as (1 - r / 128)^2 to black at radius 128, opaque everywhere;
// with mip levels.
TEST_F(Effect16Test, TheSpotTextureIsASoftWhiteDiscOnOpaqueBlack)
{
    SmartPtr<Effect16> e = makeSpots();
    Texture& texture = *holder(*e).texture;
    EXPECT_GT(texture.getImageCount(), 1);
    SmartPtr<Image> top = texture.getImage(0);
    ASSERT_EQ(top->getWidth(), 256);
    ASSERT_EQ(top->getHeight(), 256);
    auto at = [&](int x, int y) { return top->getPixels()[y * 256 + x]; };
    EXPECT_EQ(at(128, 128), 0xFFFFFFFFu);
    struct Case {
        int x, y;
        uint32_t expected;
    };
    // Radius 64: v = 0.5, v^2 x 255 = 63.75, truncated.
    for (const Case& c : {Case{128 + 64, 128, 0xFF3F3F3Fu}, Case{128, 128 - 64, 0xFF3F3F3Fu},
                          Case{0, 128, 0xFF000000u}, Case{128, 0, 0xFF000000u}, Case{255, 255, 0xFF000000u},
                          Case{0, 0, 0xFF000000u}, Case{128 + 90, 128 + 91, 0xFF000000u}}) {
        EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    for (int i = 0; i < 256 * 256; ++i)
        ASSERT_EQ(top->getPixels()[i] >> 24, 255u) << "pixel " << i;
}

// The spots are drawn at init in order: x, y, then baseSize of each spot in turn.
TEST_F(Effect16Test, InitDrawsEachSpotsPlaceThenItsSize)
{
    engineSrand(77u);
    std::vector<float> draws;
    for (int i = 0; i <= 3 * Effect16::SPOTS; ++i)
        draws.push_back(randomUnit());
    SmartPtr<Effect16> e = makeSpots(77u);
    ASSERT_EQ(e->holders.getSize(), 1);
    ASSERT_EQ(holder(*e).points.getSize(), 100);
    for (int i = 0; i < 100; ++i) {
        const Effect16Point& p = holder(*e).points[i];
        ASSERT_EQ(p.x, draws[size_t(3 * i)]) << i;
        ASSERT_EQ(p.y, draws[size_t(3 * i + 1)]) << i;
        ASSERT_EQ(p.baseSize, draws[size_t(3 * i + 2)] * 0.2f - 0.5f) << i;
        ASSERT_EQ(p.size, p.baseSize) << i;
    }
    EXPECT_EQ(randomUnit(), draws[300]) << "no draws beyond the 300";
    EXPECT_EQ(e->level, 0.0f);
    EXPECT_TRUE(e->running);
}

// Level 0.4 lifts the spots whose baseSize is at least -0.4, about half, to half sides up to
// 0.1; level 1 shows all of them at 0.5 to 0.7. Four corners per shown spot.
TEST_F(Effect16Test, TheLevelDecidesWhichSpotsShowAndHowLarge)
{
    SmartPtr<Effect16> e = makeSpots();
    const std::vector<float> some = shownAt(*e, 0.4f);
    EXPECT_GE(some.size(), 30u);
    EXPECT_LE(some.size(), 70u);
    EXPECT_LE(*std::max_element(some.begin(), some.end()), 0.1f + 1e-6f);
    EXPECT_EQ(holder(*e).mesh->getVertexCount(), int(4 * some.size()));
    EXPECT_EQ(holder(*e).mesh->getTriangleCount(), int(2 * some.size()));

    const std::vector<float> all = shownAt(*e, 1.0f);
    EXPECT_EQ(all.size(), 100u);
    EXPECT_GE(*std::min_element(all.begin(), all.end()), 0.5f - 1e-6f);
    EXPECT_LE(*std::max_element(all.begin(), all.end()), 0.7f + 1e-6f);
    EXPECT_EQ(holder(*e).mesh->getVertexCount(), 400);
    // Spot 0's square: corners (x -+ s - 0.5, y +- s - 0.5), texture (0,0) (1,0) (1,1) (0,1).
    const Effect16Point& p = holder(*e).points[0];
    // The arrays themselves: the build leaves the marks at the last spot.
    const Vector& first = holder(*e).mesh->vertices[0];
    const Vector& third = holder(*e).mesh->vertices[2];
    EXPECT_NEAR(first.getX(), p.x - p.size - 0.5f, 1e-6f);
    EXPECT_NEAR(first.getY(), p.y + p.size - 0.5f, 1e-6f);
    EXPECT_NEAR(third.getX(), p.x + p.size - 0.5f, 1e-6f);
    EXPECT_NEAR(third.getY(), p.y - p.size - 0.5f, 1e-6f);
    EXPECT_EQ(first.getZ(), 0.0f);
    EXPECT_EQ(holder(*e).mesh->getTextureVertexSet(0)->vertices[2].coords[0], 1.0f);
    const Triangle& last = holder(*e).mesh->triangles[199];
    EXPECT_EQ(std::vector<int>(last.vertices, last.vertices + 3), (std::vector<int>{398, 399, 396}));
    EXPECT_EQ(last.colors[0], 99);
}

// Not above 1e-7 the effect stops: its clock stands and nothing is drawn.
TEST_F(Effect16Test, ALevelOfZeroStopsTimeAndDrawing)
{
    SmartPtr<Effect16> e = makeSpots();
    struct Case {
        float level;
        bool running;
    };
    for (const Case& c : {Case{0.0f, false}, Case{1e-7f, false}, Case{-0.5f, false}, Case{2e-7f, true}, Case{0.6f, true}}) {
        SCOPED_TRACE(c.level);
        e->time = 1.0;
        e->setLevel(c.level);
        EXPECT_EQ(e->running, c.running);
        EXPECT_EQ(e->level, c.level);
        e->update(0.5);
        EXPECT_EQ(e->time, c.running ? 1.5 : 1.0);
    }
    e->setLevel(0.0f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0}));
    e->setLevel(0.8f);
    e->update(0.0);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_LAYER}));
}

// While every spot is below size 0 the holder builds no display and nothing is drawn; the
// mesh is rebuilt only after a spot changed.
TEST_F(Effect16Test, HiddenSpotsBuildNothingAndUnchangedSpotsAreNotRebuilt)
{
    SmartPtr<Effect16> e = makeSpots();
    e->setLevel(0.2f);
    e->update(0.04);
    renderer->beginScene();
    int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_EQ(holder(*e).mesh->getVertexCount(), 0);
    EXPECT_EQ(holder(*e).mesh->getMeshDisplay(), nullptr);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);

    e->setLevel(0.8f);
    e->update(0.04);
    from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_GT(spy->count(RendererRequest::CREATE, from), 0) << "a display made";
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
    from = spy->mark();
    e->render(nullptr, PASS_LAYER);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0) << "no change, no rebuild";
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
    renderer->endScene();
}

// Subtracted (reverse subtraction, ONE and ONE), unlit, at once, in view space under the screen
// frustum; afterwards BLENDOP ADD and CULLMODE CCW, the frustum back, world 0 at the camera.
TEST_F(Effect16Test, SubtractsAtTheCameraAndPutsTheBlendBack)
{
    SmartPtr<Effect16> e = makeSpots();
    spy->name(holder(*e).texture.get(), "spot");
    e->setLevel(1.0f);
    e->update(0.0);
    renderer->beginScene();
    awayCamera(0.3f, 50.0f);
    const Matrix camera = renderer->getViewTransform();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_TRUE(drawStates::beforeFirstDraw(
        *spy, from, drawStates::oneOneUnlit({{RS_BLENDOP, BLENDOP_REVSUBTRACT}, {RS_CULLMODE, CULL_CCW}}),
        std::vector<std::string>{"deferMode 0", "setTexture 0 spot"}));
    EXPECT_TRUE(drawStates::endsWith(
        *spy, from, States{{RS_CULLMODE, CULL_CCW}, {RS_BLENDOP, BLENDOP_ADD}, {RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
    EXPECT_EQ(spy->count(RendererRequest::FRUSTUM, from), 2);
    EXPECT_FALSE(renderer->getFrustum().orthographic);
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(camera));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}

// A grey frame darkens under a spot: black where the spot is brighter than the frame (clamped,
// not wrapped), frame - (1 - r / R)^2 x 255 half way out, untouched outside the square.
TEST_F(Effect16Test, ASpotDarkensTheFrameClampedAtBlack)
{
    SmartPtr<Effect16> e = makeSpots();
    // Half side 0.25 at the centre: the square covers the middle half of the target.
    oneSpot(*e, 0.5f, 0.5f, 0.25f);
    startFrame(0xFF646464u);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.45f, 0.45f, 0.55f, 0.55f, width, height),
                                 0.0, 0.0, 0.0, 1.0));
    // Outside the square the frame is untouched.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.0f, 0.0f, 0.2f, 1.0f, width, height), 100.0,
                                 100.0, 100.0, 0.5));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.0f, 0.0f, 1.0f, 0.2f, width, height), 100.0,
                                 100.0, 100.0, 0.5));
    // Half way from the centre to the square's side: 100 - 0.25 x 255.
    const int x = width / 2 + width / 8, y = height / 2;
    EXPECT_NEAR(grey(pixel(picture, x, y)), 100.0 - 63.75, 8.0);
}

// The spots lie in view space: another camera puts them on the same pixels.
TEST_F(Effect16Test, TheSpotsLandOnTheSamePixelsWhateverTheCamera)
{
    SmartPtr<Effect16> e = makeSpots();
    e->setLevel(0.45f);
    e->update(0.0);
    std::vector<std::vector<uint32_t>> pictures;
    for (const std::pair<float, float>& view : {std::pair<float, float>{0.0f, 0.0f}, {1.9f, -700.0f}}) {
        startFrame(0xFFC8C8C8u);
        awayCamera(view.first, view.second);
        e->render(nullptr, PASS_FRAME);
        pictures.push_back(endFrame());
    }
    EXPECT_LT(pixels::mean(pictures[0], width, pixels::Rect{0, 0, width, height}).r, 199.0) << "spots drawn";
    EXPECT_TRUE(pixels::same(pictures[0], pictures[1], width));
}
