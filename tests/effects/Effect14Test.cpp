/*
 * Tests a terrain effect. The constructor builds sine, tangent and colour tables, and init builds
 * a 71 x 71 grid mesh and a cube texture from a picture. update advances time and marks the
 * heights stale. The next render recomputes the heights from the camera position by a noise whose
 * phases come from time, rebuilds vertex heights and colours, and draws the mesh under the camera.
 * Separate cases cover the noise's dependence on phases and point, the wrapping of far times and
 * places, the colour index clamp, render states, and a rendered frame.
 */
#include "effects/Effect14.h"
#include "tests/effects/CubeMapEffectFixture.h"
#include "tests/effects/DrawStates.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class Effect14Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        // Before each test, writes the 16 x 16 picture that init turns into the cube texture; the
        // test of init expects a face's centre near this colour.
        writeJpeg("FARBVERL2", 16, 16, 0xFF6080C0u);
    }
    SmartPtr<Effect14> makeTerrain()
    {
        SmartPtr<Effect14> terrain = new Effect14(renderer);
        // The y offset of -400 reappears in the world transform at draw time.
        terrain->init(Vector(0.0f, -400.0f, 0.0f));
        return terrain;
    }
    void viewAt(const Vector& translation)
    {
        // Only the translation matters here: render centres the terrain under the camera's x and
        // z.
        Matrix camera(translation);
        renderer->setViewTransform(camera);
    }
    void draw(Effect14& terrain, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        terrain.render(nullptr, pass);
        renderer->endScene();
    }
};

} // namespace

// pi as the float 3.1415927 (a little above pi) keeps the sine table off its ends by one.
TEST_F(Effect14Test, TheTablesSpanTheirRangesAndTheRampRunsFromBlack)
{
    SmartPtr<Effect14> terrain = new Effect14(renderer);
    const auto& sine = terrain->sineTable;
    const auto& tangent = terrain->tangentTable;
    // The sine table runs from 2 to 4094 around a centre of 2048; a quarter turn (entry 1024)
    // reaches the top and three quarters (3072) the bottom.
    EXPECT_EQ(*std::min_element(sine, sine + 4096), 2);
    EXPECT_EQ(*std::max_element(sine, sine + 4096), 4094);
    EXPECT_EQ(sine[0], 2048);
    EXPECT_EQ(sine[1024], 4094);
    EXPECT_EQ(sine[3072], 2);
    EXPECT_EQ(tangent[0], 0);
    EXPECT_EQ(tangent[4095], 36234);
    EXPECT_TRUE(std::is_sorted(tangent, tangent + 4096));
    for (int i : {1, 100, 2000, 4000})
        EXPECT_EQ(tangent[i], int(4000.0 * std::tan(i * 3.14159274 / (2.15 * 4096.0)))) << i;

    ASSERT_EQ(terrain->colorTable.getSize(), 4096);
    // The colour ramp has 4096 entries: entry 0 is opaque black and the middle is (0.15, 0.4,
    // 0.5).
    EXPECT_EQ(terrain->colorTable[0].getARGB(), 0xFF000000u);
    const Color& half = terrain->colorTable[2048];
    EXPECT_FLOAT_EQ(half.r, 0.15f);
    EXPECT_FLOAT_EQ(half.g, 0.4f);
    EXPECT_FLOAT_EQ(half.b, 0.5f);
    EXPECT_TRUE(terrain->running);
}

TEST_F(Effect14Test, InitBuildsTheGridAndTheCubeOfItsPicture)
{
    SmartPtr<Effect14> terrain = new Effect14(renderer);
    const int from = spy->mark();
    terrain->init(Vector(0.0f, -400.0f, 0.0f));
    EXPECT_EQ(terrain->time, 0.0);
    EXPECT_TRUE(terrain->heightsDirty);
    // 71 * 71 = 5041 grid points, each with one height, vertex, normal and colour.
    ASSERT_EQ(terrain->heights.getSize(), 5041);
    Mesh& mesh = *terrain->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 5041);
    EXPECT_EQ(mesh.getNormalCount(), 5041);
    EXPECT_EQ(mesh.getColorCount(), 5041);
    // 70 * 70 quads, two triangles each, make 9800.
    EXPECT_EQ(mesh.getTriangleCount(), 9800);
    EXPECT_TRUE(mesh.getMaterial(0).twoSided);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    // Quad (i, j) = (3, 2): corners 145, 146, 216, 217, triangles 2 k and 2 k + 1, k = 143.
    const Triangle& a = mesh.triangles[286];
    const Triangle& b = mesh.triangles[287];
    EXPECT_EQ((std::vector<int>{a.vertices[0], a.vertices[1], a.vertices[2]}), (std::vector<int>{145, 146, 217}));
    EXPECT_EQ((std::vector<int>{b.vertices[0], b.vertices[1], b.vertices[2]}), (std::vector<int>{217, 216, 145}));
    // Normal and colour indices equal the vertex indices.
    EXPECT_EQ(a.normals[2], 217);
    EXPECT_EQ(b.colors[1], 216);
    // The flat grid over +-2500.
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, -2500.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].z, -2500.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[5040].x, 2500.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[5040].z, 2500.0f);
    // The centre point 71 * 35 + 35 = 2520 sits at x = z = 0, and the grid starts flat.
    EXPECT_FLOAT_EQ(mesh.vertices[71 * 35 + 35].y, 0.0f);

    int cubes = 0;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::CREATE, from))
        cubes += c.index == RendererRequest::CUBE_TEXTURE;
    EXPECT_EQ(cubes, 1);
    ASSERT_TRUE(terrain->environment);
    SmartPtr<Image> face = terrain->environment->getImage(3);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->getWidth(), 256);
    EXPECT_TRUE(near(face->getPixels()[128 * 256 + 128], 0xFF6080C0u, 4));
}

// The same phases and point give the same value; 1/128 s later the phases move on.
TEST_F(Effect14Test, TheNoiseDependsOnlyOnThePhasesAndThePoint)
{
    SmartPtr<Effect14> terrain = makeTerrain();
    // At time 0, every phase is 0.
    terrain->computeHeights(Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(terrain->phase1, 0);
    const float points[][2] = {{0.0f, 0.0f}, {0.3f, 0.6f}, {0.71f, 0.02f}, {-1.5f, 2.25f}, {40.0f, -13.0f}};
    std::vector<float> before;
    for (const auto& p : points) {
        before.push_back(terrain->noise(p[0], p[1]));
        EXPECT_EQ(terrain->noise(p[0], p[1]), before.back());
        EXPECT_GE(before.back(), 0.0f);
        // Noise values lie in [0, 63500 / 7168).
        EXPECT_LT(before.back(), 63500.0f / 7168.0f);
    }
    terrain->time = 1.0 / 128.0;
    terrain->computeHeights(Vector(0.0f, 0.0f, 0.0f));
    // Time 1/128 is one step, and each phase moves by its own multiplier: 1, 5, 3, 7, 11.
    EXPECT_EQ(terrain->phase1, 1);
    EXPECT_EQ(terrain->phase5, 5);
    EXPECT_EQ(terrain->phase3, 3);
    EXPECT_EQ(terrain->phase7, 7);
    EXPECT_EQ(terrain->phase11, 11);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += terrain->noise(points[i][0], points[i][1]) != before[i];
    // At least four of the five points change; a coincidental equal value is allowed.
    EXPECT_GE(changed, 4);
    // The heights are the noise on the 71 x 71 grid, offset by the view over the terrain's size.
    terrain->computeHeights(Vector(1000.0f, 777.0f, -2500.0f));
    // The view's x and z over the terrain size 5000 give the offset: 1000 / 5000 = 0.2 and -2500 /
    // 5000 = -0.5. The view's y is not used.
    EXPECT_EQ(terrain->heights[0], terrain->noise(0.2f, -0.5f));
    // Column i adds i / 71 to the x coordinate and row j adds j / 71 to z.
    EXPECT_EQ(terrain->heights[71 * 3 + 5], terrain->noise(5.0f / 71.0f + 0.2f, 3.0f / 71.0f - 0.5f));
}

// Far times and far places wrap like the tables' indices instead of overflowing.
TEST_F(Effect14Test, PhasesAndIndicesWrapForFarTimesAndPlaces)
{
    // phaseOf is time times 128, truncated toward zero: 0.999/128 gives 0, 2.5 gives 320 and -2.5
    // gives -320.
    EXPECT_EQ(Effect14::phaseOf(0.999 / 128.0), 0);
    EXPECT_EQ(Effect14::phaseOf(2.5), 320);
    EXPECT_EQ(Effect14::phaseOf(-2.5), -320);
    // 2^32 / 128 + 1 seconds is 2^32 + 128 steps, which wraps to 128. A NaN time gives 0.
    EXPECT_EQ(Effect14::phaseOf(4294967296.0 / 128.0 + 1.0), 128);
    EXPECT_EQ(Effect14::phaseOf(std::nan("")), 0);
    SmartPtr<Effect14> terrain = makeTerrain();
    terrain->time = 1e12;
    // A huge time and a position near the float limit must still give finite heights at every grid
    // point.
    terrain->computeHeights(Vector(3e38f, 0.0f, -3e38f));
    for (int i = 0; i < terrain->heights.getSize(); ++i)
        ASSERT_TRUE(std::isfinite(terrain->heights[i])) << i;
    // Points whose steps differ by 4096 (0.25 -> 325, 3.3912 -> 4421) read the same entries.
    terrain->computeHeights(Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(terrain->noise(0.25f, 0.6f), terrain->noise(3.3912f, 0.6f));
    EXPECT_EQ(terrain->noise(0.6f, 0.25f), terrain->noise(0.6f, 3.3912f));
    // Even infinite coordinates give a finite noise value.
    EXPECT_TRUE(std::isfinite(terrain->noise(INFINITY, -INFINITY)));
}

TEST_F(Effect14Test, TheColorIndexStaysInTheRamp)
{
    const struct {
        float height, distance;
        int index;
    } cases[] = {
        {-3.0f, 0.0f, 0}, {0.0f, 0.0f, 0},        {2.5f, 0.0f, 2047},   {7.0f, 0.0f, 4095},
        {5.0f, 0.0f, 4095}, {7.0f, 1250.0f, 2047}, {2.5f, 2500.0f, 0}, {7.0f, 4000.0f, 0},
        {7.0f, NAN, 0},
    };
    // The ramp's top, 4095, is reached at height 5; heights above 5 count as 5, and heights of 0
    // or less give 0. Height 2.5 gives half, 2047. Distance fades this linearly to 0 at 2500, so
    // 1250 halves 4095 to 2047. A NaN distance gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(Effect14::colorIndex(c.height, c.distance, 2500.0f), c.index) << c.height << " " << c.distance;
}

// Colours from the heights and the viewer's distance: beyond 2500 entry 0 (black).
TEST_F(Effect14Test, UpdateMeshColorsByHeightAndFadesWithDistance)
{
    SmartPtr<Effect14> terrain = makeTerrain();
    for (int i = 0; i < terrain->heights.getSize(); ++i)
        terrain->heights[i] = 2.5f;
    terrain->heights[71 * 35 + 35] = -1.0f;
    terrain->heights[71 * 35 + 36] = 9.0f;
    // -100 is added to each vertex's y before its distance to the origin is measured.
    terrain->updateMesh(-100.0f);
    Mesh& mesh = *terrain->mesh;
    // Positions: 40 x the height, negative ones too.
    EXPECT_FLOAT_EQ(mesh.vertices[71 * 35 + 35].y, -40.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[71 * 35 + 36].y, 360.0f);
    // Column 36 is one grid step from the centre: 5000 / 70 = 2500 / 35.
    EXPECT_NEAR(mesh.vertices[71 * 35 + 36].x, 2500.0f / 35.0f, 1e-3f);
    // The four corners are about 3536 away, beyond 2500, so they take entry 0.
    for (int corner : {0, 70, 71 * 70, 5040})
        EXPECT_EQ(mesh.colors[corner].getARGB(), 0xFF000000u) << corner;
    EXPECT_EQ(mesh.colors[71 * 35 + 35].getARGB(), 0xFF000000u) << "negative heights take entry 0";
    // Next to the centre: height 9 counts as 5; distance from (x, 360 - 100, 0).
    const float x = 2500.0f / 35.0f;
    // The neighbour sits at y = 360 - 100 = 260 and x of about 71.4, so its distance is about 270
    // and the index stays high.
    const int k = Effect14::colorIndex(9.0f, std::sqrt(x * x + 260.0f * 260.0f), 2500.0f);
    EXPECT_EQ(mesh.colors[71 * 35 + 36].getARGB(), terrain->colorTable[k].getARGB());
    EXPECT_GT(k, 3500);
    // A vertex just over 2500 away gets 0; one just inside does not.
    const int row = 35 + 34;
    // Row 69, column 45 is 34 steps (2428.6) by 10 steps (714.3) from the centre: about 2531, just
    // beyond 2500. Its y is 2.5 * 40 - 100 = 0.
    EXPECT_EQ(mesh.colors[71 * row + 35 + 10].getARGB(), 0xFF000000u);
    // Column 65 is 30 steps (2142.9) from the centre, inside 2500.
    EXPECT_NE(mesh.colors[71 * 35 + 35 + 30].getARGB(), 0xFF000000u);
}

TEST_F(Effect14Test, FrameAndLayerPassesBlendOneSrcColorAndRestore)
{
    SmartPtr<Effect14> terrain = makeTerrain();
    spy->name(terrain->environment.get(), "cube");
    // The terrain draws in the frame and layer passes only.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *terrain, {PASS_FRAME | PASS_LAYER}));
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        viewAt(Vector(100.0f, 50.0f, -300.0f));
        const int from = spy->mark();
        terrain->render(nullptr, pass);
        EXPECT_TRUE(drawStates::beforeFirstDraw(*spy, from,
                                                {{RS_LIGHTING, 0},
                                                 {RS_ALPHABLENDENABLE, 1},
                                                 {RS_SRCBLEND, BLEND_ONE},
                                                 {RS_DESTBLEND, BLEND_SRCCOLOR},
                                                 {RS_CULLMODE, CULL_NONE}},
                                                {"deferMode 0", "setTexture 0 cube"}));
        EXPECT_TRUE(drawStates::endsWith(*spy, from, {{RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
        EXPECT_TRUE(effectChecks::restored(renderer));
        // Centred under the camera, at the terrain's own offset.
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        ASSERT_EQ(worlds.size(), 1u);
        // The world transform takes the camera's x and z and the terrain's own y of -400.
        EXPECT_TRUE(worlds[0].matrix.equals(Matrix(Vector(100.0f, -400.0f, -300.0f))));
        renderer->endScene();
    }
}

// Every update marks the heights stale; the next draw recomputes them from the view once.
// Stopped: no time, no recompute, nothing drawn.
TEST_F(Effect14Test, HeightsAreRecomputedAfterAnUpdateAndNotWhileStopped)
{
    SmartPtr<Effect14> terrain = makeTerrain();
    // init leaves the heights stale, and the first draw recomputes them.
    draw(*terrain);
    EXPECT_FALSE(terrain->heightsDirty);
    terrain->update(0.5);
    EXPECT_TRUE(terrain->heightsDirty);
    EXPECT_EQ(terrain->time, 0.5);
    renderer->beginScene();
    viewAt(Vector(1250.0f, 0.0f, 500.0f));
    terrain->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_FALSE(terrain->heightsDirty);
    // update(0.5) sets time 0.5, which is 64 steps of 1/128.
    EXPECT_EQ(terrain->phase1, 64);
    // The view (1250, 0, 500) over 5000 gives offsets 0.25 and 0.1.
    EXPECT_EQ(terrain->heights[71 * 2 + 4], terrain->noise(4.0f / 71.0f + 0.25f, 2.0f / 71.0f + 0.1f));
    EXPECT_FLOAT_EQ(terrain->mesh->vertices[71 * 2 + 4].y, 40.0f * terrain->heights[71 * 2 + 4]);

    // No update: the marker stays.
    terrain->heights[0] = 1234.0f;
    // Without an update, the heights stay fresh and the draw does not overwrite the marker.
    draw(*terrain);
    EXPECT_EQ(terrain->heights[0], 1234.0f);

    terrain->setRunning(false);
    terrain->update(1.0);
    // While stopped, update neither advances time nor marks the heights stale, and no pass draws.
    EXPECT_EQ(terrain->time, 0.5);
    EXPECT_FALSE(terrain->heightsDirty);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *terrain, {0, false}));
    EXPECT_EQ(terrain->heights[0], 1234.0f);
}

// Seen from a low camera, the terrain adds its picture, modulated by the ramp, to a black
// frame; above the horizon nothing is drawn.
TEST_F(Effect14Test, TheNearGroundShowsItsPictureAndTheSkyStaysBlack)
{
    SmartPtr<Effect14> terrain = makeTerrain();
    // A zero offset puts the terrain at the camera's height level of 0, so a camera at y 400 looks
    // down onto it.
    terrain->position = Vector(0.0f, 0.0f, 0.0f);
    terrain->update(3.0);
    startPerspectiveFrame(Vector(0.0f, 400.0f, 0.0f), Vector(0.0f, 0.0f, 1000.0f), 10.0f, 10000.0f);
    terrain->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> shot = endFrame();
    const pixels::Rect near = pixels::fromFractions(0.3f, 0.75f, 0.7f, 1.0f, width, height);
    // The lower middle of the frame, the nearest ground, must show some light.
    EXPECT_GT(pixels::brightest(shot, width, near), 20);
    const pixels::Means m = pixels::mean(shot, width, near);
    // The picture's blue (0xC0) exceeds its red (0x60), and the ramp's blue exceeds its red as
    // well.
    EXPECT_GT(m.b, m.r * 2.0) << "the ramp and the picture are bluest";
    // The top fifth of the frame lies above the horizon and stays black.
    EXPECT_EQ(pixels::brightest(shot, width, pixels::fromFractions(0.0f, 0.0f, 1.0f, 0.2f, width, height)), 0);
}
