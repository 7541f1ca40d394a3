#include "effects/Effect17.h"
#include "tests/effects/WorldCamera.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// Notes the camera, frustum and target the scene is drawn with in the water pass.
class WaterWitness : public EngineObject {
public:
    explicit WaterWitness(Renderer* renderer) : renderer(renderer) {}
    void render(EngineObject*, int pass) override
    {
        if (pass != PASS_WATER)
            return;
        view = renderer->getViewTransform();
        frustum = renderer->getFrustum();
        ++renders;
    }
    void update(double) override {}
    Renderer* renderer;
    Matrix view;
    Frustum frustum;
    int renders = 0;
};

class Effect17Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("WATER", 16, 16, 0xFFFFFFFFu);
        writeJpeg("BUMP", 32, 32, 0xFF808080u);
    }
    SmartPtr<Effect17> makeWater()
    {
        SmartPtr<Effect17> water = new Effect17(renderer);
        water->init();
        spy->name(water.get(), "water");
        spy->name(water->target.get(), "target");
        spy->name(water->bump.get(), "bump");
        spy->name(water->texture.get(), "WATER");
        return water;
    }
    // The scene of the water pass: the top half of the target in one colour, the bottom half
    // in another.
    void drawHalvesInTheWaterPass(const Color& top, const Color& bottom)
    {
        FakeMainPart::Marker half;
        half.passes = PASS_WATER;
        half.color = top;
        half.y1 = 0.5f;
        mainPart->addMarker(half);
        half.color = bottom;
        half.y0 = 0.5f;
        half.y1 = 1.0f;
        mainPart->addMarker(half);
    }
    // A camera at `eye` looking straight down, 90 degrees across, near 1.
    void cameraAbove(const Vector& eye)
    {
        placeWorldCamera(*renderer, eye, eye - Vector(0.0f, 1.0f, 0.0f), 8000.0f, Vector(0.0f, 0.0f, 1.0f));
    }
};

} // namespace

TEST_F(Effect17Test, InitBuildsThePlaneItsTexturesAndTheTarget)
{
    SmartPtr<Effect17> water = new Effect17(renderer);
    EXPECT_TRUE(water->running);
    water->init();
    EXPECT_EQ(water->time, 0.0);
    EXPECT_EQ(water->halfSize, 2500.0f);
    EXPECT_EQ(water->bumpRepeat, 30.0f);
    EXPECT_EQ(water->bumpAmount, 0.05f);
    Mesh& plane = *water->mesh;
    ASSERT_EQ(plane.getVertexCount(), 4);
    ASSERT_EQ(plane.getTriangleCount(), 2);
    ASSERT_EQ(plane.getTextureSetCount(), 3);
    EXPECT_TRUE(plane.getMaterial(0).twoSided);
    EXPECT_EQ(plane.colors[0].getARGB(), Color(0.5f, 0.5f, 0.5f, 1.0f).getARGB());
    const float corners[4][2] = {{-2500, -2500}, {2500, -2500}, {-2500, 2500}, {2500, 2500}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(plane.vertices[k].x, corners[k][0]) << k;
        EXPECT_EQ(plane.vertices[k].y, corners[k][1]) << k;
        EXPECT_EQ(plane.vertices[k].z, 0.0f) << k;
        for (int set : {0, 2}) {
            EXPECT_EQ(plane.getTextureVertexSet(set)->vertices[k].coords[0], uv[k][0]);
            EXPECT_EQ(plane.getTextureVertexSet(set)->vertices[k].coords[1], uv[k][1]);
        }
        EXPECT_EQ(plane.getTextureVertexSet(1)->vertices[k].coords[0], 30.0f * uv[k][0]);
        EXPECT_EQ(plane.getTextureVertexSet(1)->vertices[k].coords[1], 30.0f * uv[k][1]);
    }
    const Triangle& second = plane.triangles[1];
    EXPECT_EQ((std::vector<int>{second.vertices[0], second.vertices[1], second.vertices[2]}), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(plane.getTextureTriangleSet(2)->triangles[1].indices[0], 3);
    ASSERT_TRUE(water->bump && water->texture && water->target);
    EXPECT_EQ(water->target->getWidth(), 512);
    EXPECT_EQ(water->target->getHeight(), 512);
    EXPECT_EQ(water->bump->getImage(0)->getWidth(), 32);
}

// Set-1 vertex (i, j) = 30 (i + e.x / 5000 + t / 30, e.z / 5000 - j) with e = (eye.x, eye.z, -eye.y).
TEST_F(Effect17Test, BumpCoordinatesScrollWithTimeAndFollowTheEye)
{
    SmartPtr<Effect17> water = makeWater();
    const struct {
        Vector eye;
        double time;
        float u11, v11, u00, v00;
    } cases[] = {
        {Vector(100, 0, 0), 0.0, 30.6f, -30.0f, 0.6f, 0.0f},
        {Vector(0, 0, 0), 1.0, 31.0f, -30.0f, 1.0f, 0.0f},
        {Vector(0, 250, -150), 0.0, 30.0f, -31.5f, 0.0f, -1.5f},
        {Vector(-500, 0, 7), 15.0, 42.0f, -30.0f, 12.0f, 0.0f},
    };
    for (const auto& c : cases) {
        water->time = c.time;
        water->updateBumpCoordinates(c.eye);
        const TextureVertexSet& set = *water->mesh->getTextureVertexSet(1);
        EXPECT_NEAR(set.vertices[3].coords[0], c.u11, 1e-4f) << c.time;
        EXPECT_NEAR(set.vertices[3].coords[1], c.v11, 1e-4f) << c.time;
        EXPECT_NEAR(set.vertices[0].coords[0], c.u00, 1e-4f) << c.time;
        EXPECT_NEAR(set.vertices[0].coords[1], c.v00, 1e-4f) << c.time;
    }
}

TEST_F(Effect17Test, TheBumpMatrixTurnsWithTime)
{
    for (float t : {0.0f, 0.7f, 3.0f}) {
        float m[4];
        Effect17::bumpMatrixAt(t, 0.05f, m);
        EXPECT_NEAR(m[0], 0.05 * std::sin(2.0 * t), 1e-6) << t;
        EXPECT_NEAR(m[1], 0.05 * std::cos(2.0 * t), 1e-6) << t;
        EXPECT_NEAR(m[2], 0.05 * std::sin(2.0 * t + M_PI / 8.0), 1e-6) << t;
        EXPECT_NEAR(m[3], 0.05 * std::cos(2.0 * t + M_PI / 8.0), 1e-6) << t;
    }
    EXPECT_FLOAT_EQ(Effect17::heightAt(0.0), -150.0f);
    EXPECT_NEAR(Effect17::heightAt(M_PI / 2.0), -200.0f, 1e-4f);
}

// One water re-render per frame or layer pass, from below the plane, into the target; the
// camera, frustum and target come back, and the plane is drawn with the bump and the picture.
TEST_F(Effect17Test, EachFrameOrLayerPassReRendersTheSceneOnceFromBelow)
{
    SmartPtr<Effect17> water = makeWater();
    SmartPtr<WaterWitness> witness = new WaterWitness(renderer);
    mainPart->add(witness.get());
    mainPart->add(water.get());
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *water, {PASS_FRAME | PASS_LAYER}));

    water->update(0.5);
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        witness->renders = 0;
        renderer->beginScene();
        cameraAbove(Vector(100.0f, 300.0f, 50.0f));
        const Matrix camera = renderer->getViewTransform();
        const Frustum frustum = renderer->getFrustum();
        const int from = spy->mark();
        mainPart->render(nullptr, pass);
        const int to = spy->mark();
        const std::vector<RendererSpy::Call> kept = spy->find(RendererRequest::GET_TARGET, from, to);
        ASSERT_EQ(kept.size(), 1u);
        spy->name(kept[0].object, "frame");
        EXPECT_EQ(spy->targetSequence(from, to),
                  (Seq{"render null " + std::to_string(pass), "getTarget frame", "setTarget target", "endScene",
                       "beginScene", "render water 2", "endScene", "beginScene", "setTarget frame", "draw"}));
        EXPECT_EQ(witness->renders, 1);

        // d = 2500 / (1 / 1); the plane at -50 sin 0.5 - 150 under the camera; seen from d below.
        const float h = -50.0f * std::sin(0.5f) - 150.0f;
        EXPECT_EQ(witness->frustum.left, -2500.0f);
        EXPECT_EQ(witness->frustum.top, 2500.0f);
        EXPECT_EQ(witness->frustum.near, 2500.0f);
        EXPECT_EQ(witness->frustum.far, 8000.0f);
        EXPECT_FALSE(witness->frustum.useAspect);
        const Vector below = witness->view.getTranslation();
        EXPECT_NEAR(below.x, 100.0f, 1e-3f);
        EXPECT_NEAR(below.y, h - 2500.0f, 1e-2f);
        EXPECT_NEAR(below.z, 50.0f, 1e-3f);
        EXPECT_NEAR(witness->view.m[2][1], 1.0f, 1e-6f) << "looking up";

        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from, to);
        ASSERT_FALSE(worlds.empty());
        const Vector at = worlds.back().matrix.getTranslation();
        EXPECT_NEAR(at.x, 100.0f, 1e-3f);
        EXPECT_NEAR(at.y, h, 1e-3f);
        EXPECT_NEAR(at.z, 50.0f, 1e-3f);

        EXPECT_TRUE(renderer->getViewTransform().equals(camera));
        const Frustum back = renderer->getFrustum();
        EXPECT_EQ(back.left, frustum.left);
        EXPECT_EQ(back.near, frustum.near);
        EXPECT_EQ(back.far, frustum.far);
        EXPECT_EQ(spy->sequence(from, to, {RendererRequest::SET_TEXTURE}),
                  (Seq{"render null " + std::to_string(pass), "render water 2", "setTexture 0 WATER",
                       "setTexture 1 bump", "setTexture 2 target", "setTexture 0 null", "setTexture 1 null",
                       "setTexture 2 null"}));
        float m[4];
        Effect17::bumpMatrixAt(0.5f, 0.05f, m);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(water->bump->getBumpMatrix(i), m[i]);
        EXPECT_TRUE(effectChecks::restored(renderer));
        renderer->endScene();
    }
    // Stopped: no draw, no re-render, no time.
    water->setRunning(false);
    water->update(1.0);
    EXPECT_EQ(water->time, 0.5);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *water, {0, false}));
}

// What the scene draws in the water pass shows on the plane: times the water texture and the
// plane's grey 0.5, added with the source colour as the destination weight. The picture lies
// on the plane flipped in v: its top half shows towards -z, under the bottom of the screen.
TEST_F(Effect17Test, TheReRenderedPictureShowsOnThePlaneFlippedInV)
{
    SmartPtr<Effect17> water = makeWater();
    drawHalvesInTheWaterPass(Color(0.8f, 0.6f, 0.4f, 1.0f), Color(0.2f, 0.4f, 1.0f, 1.0f));
    mainPart->add(water.get());

    startWorldFrame(*renderer, Vector(0.0f, 2850.0f, 0.0f), Vector(0.0f, 2849.0f, 0.0f), 8000.0f, Vector(0.0f, 0.0f, 1.0f));
    renderFrame();
    const std::vector<uint32_t> picture = endFrame();
    // From 3000 above, the plane spans columns 32 +- 26.7 and every row; +z is up on screen.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{16, 4, 48, 20}, 0.1 * 255, 0.2 * 255, 0.5 * 255, 4));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{16, 28, 48, 44}, 0.4 * 255, 0.3 * 255, 0.2 * 255, 4));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{0, 0, 4, 48}, 0, 0, 0, 1));
}

// With heights that rise and fall across the bump map, the bump matrix shifts the picture's
// lookups: close over the plane the two halves of the picture mix in stripes, where flat
// heights leave them apart.
TEST_F(Effect17Test, TheBumpMapShiftsWhereThePictureIsLookedUp)
{
    Image heights;
    heights.allocate(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int grey = int(std::lround(127.5 + 127.5 * std::sin(2.0 * M_PI * x / 32.0)));
            heights.getPixels()[y * 32 + x] = 0xFF000000u | uint32_t(grey) * 0x010101u;
        }
    const auto mixedShare = [&](bool bumpy) {
        if (bumpy)
            heights.saveJPG((dir.path() + "BUMP").c_str(), 98);
        else
            writeJpeg("BUMP", 32, 32, 0xFF808080u);
        SmartPtr<Effect17> water = makeWater();
        water->bumpAmount = 1.0f;
        mainPart->clearContents();
        drawHalvesInTheWaterPass(Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 1.0f, 1.0f));
        mainPart->add(water.get());
        startWorldFrame(*renderer, Vector(0.0f, 150.0f, 0.0f), Vector(0.0f, 149.0f, 0.0f), 8000.0f, Vector(0.0f, 0.0f, 1.0f));
        renderFrame();
        const std::vector<uint32_t> picture = endFrame();
        // Red (the picture's top half) in the upper half of the screen.
        int red = 0, count = 0;
        for (int y = 2; y < height / 2 - 2; ++y)
            for (int x = 0; x < width; ++x, ++count)
                red += ((picture[size_t(y * width + x)] >> 16) & 255u) > 64u;
        return double(red) / count;
    };
    EXPECT_LT(mixedShare(false), 0.02);
    EXPECT_GT(mixedShare(true), 0.1);
}
