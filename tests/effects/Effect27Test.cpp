/*
 * Checks an effect of two textured boxes that slide towards each other one unit per update, meet,
 * and then move on together towards +x. Each cube keeps a world matrix with its inverse, a
 * velocity and a half size. cornersInside counts how many of another cube's corners lie within
 * this one, and the tests check it separately from the contact it drives. The tests read the
 * public cubes list directly, and x gives the world x of cube i.
 */
#include "effects/Effect27.h"
#include "effects/common/MeshBox.h"
#include "tests/effects/CubeMapEffectFixture.h"

#include <string>
#include <vector>

namespace {

class Effect27Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        // The picture is written before any cube is built, and each box's material names it.
        writeJpeg("himmel", 16, 16, 0xFF80C0FFu);
    }
    SmartPtr<Effect27> makeCubes()
    {
        SmartPtr<Effect27> cubes = new Effect27(renderer);
        cubes->init();
        return cubes;
    }
    static float x(const Effect27& e, int i) { return e.cubes[i]->world.getTranslation().x; }
};

} // namespace

TEST_F(Effect27Test, InitPlacesTwoTexturedBoxesApproachingEachOther)
{
    SmartPtr<Effect27> cubes = makeCubes();
    EXPECT_EQ(cubes->time, 0.0);
    ASSERT_EQ(cubes->cubes.getSize(), 2);
    const float starts[2] = {-500.0f, 500.0f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Effect27Cube& cube = *cubes->cubes[i];
        EXPECT_EQ(cube.owner, cubes.get());
        EXPECT_TRUE(cube.world.equals(Matrix(Vector(starts[i], 0.0f, 0.0f))));
        EXPECT_TRUE(cube.inverseWorld.equals(Matrix(Vector(-starts[i], 0.0f, 0.0f))));
        // Cube 0 starts at -500 moving +1, and cube 1 starts at +500 moving -1.
        EXPECT_EQ(cube.velocity.x, i == 0 ? 1.0f : -1.0f);
        EXPECT_EQ(cube.acceleration.lengthSquared(), 0.0f);
        EXPECT_EQ(cube.halfSize.x, 100.0f);
        const Mesh& mesh = *cube.mesh;
        EXPECT_EQ(mesh.getVertexCount(), 8);
        EXPECT_EQ(mesh.getNormalCount(), 8);
        EXPECT_EQ(mesh.getTriangleCount(), 12);
        // There are eight corners for twelve triangles but only four texture vertices, so the
        // texture triangles reuse the same four picture corners.
        EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 4);
        EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 12);
        EXPECT_FALSE(mesh.materials[0].twoSided);
        ASSERT_EQ(mesh.materials[0].textureNames.getSize(), 1);
        EXPECT_TRUE(mesh.materials[0].textureNames[0] == "himmel");
        // The mid-grey colour later halves the picture's channels on screen.
        EXPECT_EQ(mesh.colors[0].getARGB(), Color(0.5f, 0.5f, 0.5f, 1.0f).getARGB());
        // In the cube's own space.
        for (int c = 0; c < 8; ++c) {
            // Only x and y are compared with the helper's corners at half size 100.
            const Vector expected = MeshBox::corner(c, Vector(100.0f, 100.0f, 100.0f));
            EXPECT_EQ(mesh.vertices[c].x, expected.x);
            EXPECT_EQ(mesh.vertices[c].y, expected.y);
        }
        EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    }
}

// The other cube's corners inside this one, bounds included.
TEST_F(Effect27Test, CornersCountInsideUpToAndIncludingTheFaces)
{
    SmartPtr<Effect27> cubes = makeCubes();
    Effect27Cube& a = *cubes->cubes[0];
    Effect27Cube& b = *cubes->cubes[1];
    const struct {
        Vector offset;
        int inside;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 8},       {{150.0f, 0.0f, 0.0f}, 4},   {{200.0f, 0.0f, 0.0f}, 4},
        {{200.5f, 0.0f, 0.0f}, 0},     {{200.0f, 200.0f, 0.0f}, 2}, {{200.0f, 200.0f, 200.0f}, 1},
        {{-200.0f, 50.0f, 0.0f}, 2},   {{0.0f, 0.0f, -201.0f}, 0},
    };
    // Cube a sits at -100 with a matching inverse, and each case moves only cube b's world, offset
    // from a.
    a.world = Matrix(Vector(-100.0f, 0.0f, 0.0f));
    a.inverseWorld = Matrix(Vector(100.0f, 0.0f, 0.0f));
    // With half size 100, offset 150 overlaps half of a. At 200, b's face lies on a's face and its
    // four corners still count, while 200.5 clears it. (200, 200, 0) shares one edge of two
    // corners, and (200, 200, 200) shares a single corner.
    for (const auto& c : cases) {
        b.world = Matrix(a.world.getTranslation() + c.offset);
        EXPECT_EQ(a.cornersInside(b), c.inside) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
}

// One unit per update whatever dt; no contact before update 400. Then the second cube, moving
// after the first, finds four of the first's corners on its face and steps back four times.
TEST_F(Effect27Test, TheCubesMeetAfterFourHundredUpdatesAndDriftTogetherTowardsPlusX)
{
    SmartPtr<Effect27> cubes = makeCubes();
    for (int k = 1; k < 400; ++k) {
        // dt alternates between 0 and 5 while each cube still moves one unit, so the movement does
        // not depend on dt.
        cubes->update(k % 2 ? 0.0 : 5.0);
        ASSERT_EQ(x(*cubes, 0), -500.0f + float(k)) << k;
        ASSERT_EQ(x(*cubes, 1), 500.0f - float(k)) << k;
    }
    // At update 400, cube 0 reaches -100 and cube 1 would reach 100; four backward steps leave it
    // at 100 + 4 = 104, with its inverse matching.
    cubes->update(0.016);
    EXPECT_EQ(x(*cubes, 0), -100.0f);
    EXPECT_EQ(x(*cubes, 1), 104.0f);
    EXPECT_TRUE(cubes->cubes[1]->inverseWorld.equals(Matrix(Vector(-104.0f, 0.0f, 0.0f))));

    float previous = x(*cubes, 0);
    // Cube 0 keeps gaining one unit per update, and cube 1 stays 200 to 206 ahead, never
    // overlapping.
    for (int k = 0; k < 600; ++k) {
        cubes->update(0.016);
        ASSERT_EQ(x(*cubes, 0), previous + 1.0f);
        previous = x(*cubes, 0);
        const float gap = x(*cubes, 1) - x(*cubes, 0);
        ASSERT_GE(gap, 200.0f);
        ASSERT_LE(gap, 206.0f);
    }
    EXPECT_GT(x(*cubes, 1), 600.0f);
    // Of the first 399 updates, the 199 with even k used dt 5 and the rest used 0. After them come
    // 601 updates of 0.016.
    EXPECT_NEAR(cubes->time, 199 * 5.0 + 601 * 0.016, 1e-9);
}

TEST_F(Effect27Test, StoppedNothingMoves)
{
    SmartPtr<Effect27> cubes = makeCubes();
    // Stopped, update neither advances time nor moves any cube.
    cubes->setRunning(false);
    cubes->update(1.0);
    EXPECT_EQ(cubes->time, 0.0);
    EXPECT_EQ(x(*cubes, 0), -500.0f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *cubes, {0, false}));
}

// Frame and layer passes draw each cube unlit under its own world matrix; the glow, mirror
// and shadow passes draw nothing.
TEST_F(Effect27Test, EachCubeIsDrawnUnderItsWorldInFrameAndLayerPasses)
{
    SmartPtr<Effect27> cubes = makeCubes();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *cubes, {PASS_FRAME | PASS_LAYER}));
    renderer->beginScene();
    const int from = spy->mark();
    cubes->render(nullptr, PASS_FRAME);
    // A transform and a draw alternate, one pair per cube.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::OBJECT_TRANSFORM, RendererRequest::DRAW_TRIANGLES}),
              (std::vector<std::string>{"world 0", "draw", "world 0", "draw"}));
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    EXPECT_TRUE(worlds[0].matrix.equals(cubes->cubes[0]->world));
    EXPECT_TRUE(worlds[1].matrix.equals(cubes->cubes[1]->world));
    // Lighting is switched off before any other state is set.
    EXPECT_EQ(spy->renderStates(from).front(), std::make_pair(int(RS_LIGHTING), 0u));
    renderer->endScene();
}

// Seen from the front, the two boxes show their picture (at the grey of their colour) left
// and right; between them the frame stays black.
TEST_F(Effect27Test, TheTwoBoxesShowTheirPictureLeftAndRight)
{
    SmartPtr<Effect27> cubes = makeCubes();
    startPerspectiveFrame(Vector(0.0f, 0.0f, -1500.0f), Vector(0.0f, 0.0f, 0.0f), 10.0f, 5000.0f);
    cubes->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> shot = endFrame();
    // x = +-500 at depth 1400 lies at +-0.36 of the half width.
    const pixels::Rect left = pixels::fromFractions(0.3f, 0.45f, 0.34f, 0.55f, width, height);
    const pixels::Rect right = pixels::fromFractions(0.66f, 0.45f, 0.7f, 0.55f, width, height);
    // The expected colour is each picture channel times the 0.5 grey, within 8.
    EXPECT_TRUE(pixels::meanNear(shot, width, left, 0x80 * 0.5, 0xC0 * 0.5, 0xFF * 0.5, 8));
    EXPECT_TRUE(pixels::meanNear(shot, width, right, 0x80 * 0.5, 0xC0 * 0.5, 0xFF * 0.5, 8));
    // The strip between the boxes has a brightest value of 0, so nothing is drawn there.
    EXPECT_EQ(pixels::brightest(shot, width, pixels::fromFractions(0.45f, 0.3f, 0.55f, 0.7f, width, height)), 0);
}
