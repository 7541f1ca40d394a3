#include "effects/Effect38.h"
#include "effects/Glow.h"
#include "render/UVBumpTexture.h"
#include "scene/mesh/Mesh.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// Records what the renderer holds while the water's mirrored scene is drawn (pass 2).
class MirrorProbe : public EngineObject {
public:
    explicit MirrorProbe(Renderer* r) : renderer(r) {}
    void render(EngineObject* requester, int pass) override
    {
        if (pass != PASS_WATER)
            return;
        ++renders;
        flipped = renderer->viewFlipY;
        clipBits = renderer->getRenderState(RS_CLIPPLANEENABLE);
        cullLocked = !renderer->isStateChangeable(RS_CULLMODE);
        cull = renderer->getRenderState(RS_CULLMODE);
        from = requester;
    }
    void update(double) override {}

    Renderer* renderer;
    int renders = 0;
    bool flipped = false;
    uint32_t clipBits = 0;
    bool cullLocked = false;
    uint32_t cull = 99;
    EngineObject* from = nullptr;
};

const float kHalfPi = 1.5707964f;

class Effect38Test : public EffectFixture {
protected:
    SmartPtr<Effect38> makeWater()
    {
        writeJpeg("water_bump", 64, 64, 0xFF808080u);
        SmartPtr<Effect38> water = new Effect38(renderer);
        water->init();
        spy->name(water.get(), "water");
        spy->name(water->reflection.get(), "reflection");
        return water;
    }
    // A camera 10 above the water looking straight down, at x and z, under a symmetric
    // perspective frustum.
    void lookDown(float x = 0.0f, float z = 0.0f)
    {
        Matrix camera;
        camera.rotationX(kHalfPi);
        camera.setTranslation(x, 10.0f, z);
        renderer->setViewTransform(camera);
        renderer->setFrustum(Frustum(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 10000.0f, false));
        renderer->setObjectTransform(Matrix(), 0);
    }
    // A rectangle of the target, drawn by the main part in the water's pass only.
    void mirroredMarker(float x0, float y0, float x1, float y1, const Color& color)
    {
        FakeMainPart::Marker m;
        m.passes = PASS_WATER;
        m.color = color;
        m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
        mainPart->addMarker(m);
    }
    std::vector<uint32_t> picture(Effect38& water, float cameraX = 0.0f)
    {
        startFrame();
        lookDown(cameraX);
        water.render(nullptr, PASS_FRAME);
        return endFrame();
    }
    std::vector<uint32_t> contents(RenderTarget* target)
    {
        SmartPtr<Image> image = target->getImage(0);
        return std::vector<uint32_t>(image->getPixels(), image->getPixels() + image->getWidth() * image->getHeight());
    }
    pixels::Rect rect(float x0, float y0, float x1, float y1, int w, int h) const
    {
        return pixels::fromFractions(x0, y0, x1, y1, w, h);
    }
};

} // namespace

TEST_F(Effect38Test, InitBuildsTheTargetQuadsBumpMapAndSettings)
{
    SmartPtr<Effect38> water = new Effect38(renderer);
    EXPECT_EQ(water->plane.x, 1.0f);
    EXPECT_EQ(water->plane.y, 0.0f);
    EXPECT_TRUE(water->running);
    writeJpeg("water_bump", 64, 32, 0xFF808080u);
    water->time = 5.0;
    water->init();
    EXPECT_EQ(water->time, 0.0);
    EXPECT_NEAR(water->plane.x, 0.0f, 1e-7f);
    EXPECT_NEAR(water->plane.y, 1.0f, 1e-7f);
    EXPECT_NEAR(water->plane.z, 0.0f, 1e-7f);
    EXPECT_NEAR(water->plane.w, 0.0f, 1e-7f);
    EXPECT_EQ(water->reflection->getWidth(), 512);
    EXPECT_EQ(water->reflection->getHeight(), 512);
    EXPECT_EQ(water->bumpScale, 0.05f);
    EXPECT_EQ(water->textureRepeat, 30.0f);
    EXPECT_EQ(water->waterLevel, 0.0f);
    EXPECT_EQ(water->extentX, 2500.0f);
    EXPECT_EQ(water->extentZ, 2500.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(water->multiplyColor[i], 1.0f);
        EXPECT_EQ(water->addColor[i], 0.0f);
    }
    Mesh* quad = water->getWater();
    ASSERT_EQ(quad->getVertexCount(), 4);
    EXPECT_EQ(quad->getTriangleCount(), 2);
    EXPECT_EQ(quad->vertices[0].x, -2500.0f);
    EXPECT_EQ(quad->vertices[2].z, 2500.0f);
    EXPECT_EQ(quad->vertices[1].y, 0.0f);
    EXPECT_EQ(quad->colors[0].r, 0.5f);
    EXPECT_TRUE(quad->getMaterial(0).twoSided);
    EXPECT_EQ(quad->getTextureSetCount(), 1);
    EXPECT_EQ(water->getScreenQuad().getTextureSetCount(), 0);
    EXPECT_EQ(water->bump->getImage(0)->getWidth(), 64);
    EXPECT_EQ(water->bump->getImage(0)->getHeight(), 32);
    EXPECT_GT(water->bump->getImageCount(), 1) << "with mip levels";
}

// T = inverse(V) x (V with its y column negated) x P x S = diag(1, -1, 1, 1) x P x S.
TEST_F(Effect38Test, LookupMatrixFlipsCameraSpaceYBeforeProjectingAndBiasing)
{
    Matrix bias;
    bias.m[0][0] = bias.m[1][1] = bias.m[3][0] = bias.m[3][1] = 0.5f;
    Matrix flip;
    flip.m[1][1] = -1.0f;
    Matrix projection;
    projection.setProjection(Frustum(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 5500.0f, false), 1.333f);
    Matrix turned;
    turned.rotationY(0.7f);
    turned *= [] {
        Matrix m;
        m.rotationX(0.3f);
        return m;
    }();
    turned.setTranslation(120.0f, 35.0f, -80.0f);
    Matrix moved;
    moved.setTranslation(2500.0f, 10.0f, -5000.0f);
    for (const Matrix& camera : {Matrix(), turned, moved}) {
        const Matrix t = Effect38::lookupMatrix(camera, projection);
        const Matrix expected = flip * projection * bias;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(t.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    }
}

TEST_F(Effect38Test, BumpMatrixAndTextureStartFollowTimeAndCamera)
{
    float m[4];
    Effect38::bumpMatrix(1.0, 0.05f, m);
    EXPECT_NEAR(m[0], 0.05f * std::sin(2.0f), 1e-6f);
    EXPECT_NEAR(m[1], 0.05f * std::cos(2.0f), 1e-6f);
    EXPECT_NEAR(m[2], 0.05f * std::sin(2.3927f), 1e-5f);
    EXPECT_NEAR(m[3], 0.05f * std::cos(2.3927f), 1e-5f);

    SmartPtr<Effect38> water = makeWater();
    for (double t : {0.0, 1.0, 4.5}) {
        water->time = t;
        for (float height : {10.0f, 800.0f}) {
            const Effect38::TextureStart s = water->textureStart(Vector(2500.0f, height, -5000.0f));
            EXPECT_NEAR(s.u, float(std::fmod(t / 3.0, 1.0)) + 15.0f, 1e-5f) << t;
            EXPECT_EQ(s.v, -30.0f);
        }
    }
}

// Exactly pass 1 or 4 draws (one mirrored scene each); 2, 8, 16, 32 and the combined 5 draw
// nothing, and neither does a stopped water.
TEST_F(Effect38Test, MirrorsTheSceneOnlyInPassOneOrFour)
{
    SmartPtr<Effect38> water = makeWater();
    for (int pass : {1, 4, 2, 8, 16, 32, 5, 3}) {
        SCOPED_TRACE(pass);
        mainPart->forget();
        renderer->beginScene();
        const int from = spy->mark();
        water->render(nullptr, pass);
        const bool draws = pass == 1 || pass == 4;
        EXPECT_EQ(spy->anything(from), draws);
        ASSERT_EQ(mainPart->received().size(), draws ? 1u : 0u);
        if (draws) {
            EXPECT_EQ(mainPart->received()[0].pass, int(PASS_WATER));
            EXPECT_EQ(mainPart->received()[0].requester, water.get());
            EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 3);
        }
        renderer->endScene();
    }
    water->setRunning(false);
    renderer->beginScene();
    const int from = spy->mark();
    water->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}

// Under a glow the water draws in the frame's pass and again in the glow's source pass: the
// mirrored scene is drawn twice a frame.
TEST_F(Effect38Test, UnderAGlowTheMirroredSceneIsDrawnTwice)
{
    SmartPtr<Effect38> water = makeWater();
    SmartPtr<Glow> glow = new Glow(renderer);
    glow->init(10, 0.05f);
    spy->name(glow.get(), "glow");
    mainPart->add(water.get());
    mainPart->add(glow.get());
    renderer->beginScene();
    renderFrame();
    renderer->endScene();
    Seq renders;
    for (const FakeMainPart::Received& r : mainPart->received())
        renders.push_back(spy->nameOf(r.requester) + " " + std::to_string(r.pass) + " at " + std::to_string(r.depth));
    EXPECT_EQ(renders, (Seq{"null 1 at 0", "water 2 at 1", "glow 4 at 1", "water 2 at 2"}));
}

// During the mirrored scene: the view flipped, clip plane 0 at y = 0 switched on beside the
// bits already set, culling off and locked. Afterwards everything the water changed is back.
TEST_F(Effect38Test, MirroredSceneStatesAndWhatIsPutBack)
{
    SmartPtr<Effect38> water = makeWater();
    SmartPtr<MirrorProbe> probe = new MirrorProbe(renderer);
    mainPart->add(probe.get());
    renderer->beginScene();
    Matrix camera;
    camera.rotationY(0.3f);
    camera.setTranslation(40.0f, 12.0f, -7.0f);
    renderer->setViewTransform(camera);
    const Frustum perspective(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 500.0f, false);
    renderer->setFrustum(perspective);
    renderer->setRenderState(RS_FOGENABLE, 1);
    renderer->setRenderState(RS_LIGHTING, 1);
    renderer->setRenderState(RS_CLIPPLANEENABLE, 6);

    const int from = spy->mark();
    water->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "frame");
    EXPECT_EQ(spy->targetSequence(from), (Seq{"getTarget frame", "setTarget reflection", "render water 2", "draw",
                                              "draw", "setTarget frame", "draw"}));
    EXPECT_EQ(probe->renders, 1);
    EXPECT_TRUE(probe->flipped);
    EXPECT_EQ(probe->clipBits, 7u);
    EXPECT_TRUE(probe->cullLocked);
    EXPECT_EQ(probe->cull, uint32_t(CULL_NONE));
    EXPECT_EQ(probe->from, water.get());
    const std::vector<RendererSpy::Call> planes = spy->find(RendererRequest::CLIP_PLANE, from);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].index, 0);
    EXPECT_NEAR(planes[0].plane.x, 0.0f, 1e-7f);
    EXPECT_NEAR(planes[0].plane.y, 1.0f, 1e-7f);
    EXPECT_NEAR(planes[0].plane.z, 0.0f, 1e-7f);
    EXPECT_NEAR(planes[0].plane.w, 0.0f, 1e-7f);
    EXPECT_EQ(spy->lockOrder(from), (Seq{"lock CULLMODE", "unlock CULLMODE"}));

    // Put back.
    EXPECT_FALSE(renderer->viewFlipY);
    EXPECT_EQ(spy->pendingRenderState(RS_FOGENABLE), 1u);
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 1u);
    EXPECT_EQ(spy->pendingRenderState(RS_CLIPPLANEENABLE), 6u);
    EXPECT_TRUE(renderer->isStateChangeable(RS_CULLMODE));
    EXPECT_EQ(spy->pendingRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(spy->find(RendererRequest::SET_TARGET, from).back().object, got[0].object);
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_TRUE(spy->find(RendererRequest::VIEW_TRANSFORM, from).back().matrix.equals(camera));
    const Frustum back = renderer->getFrustum();
    EXPECT_EQ(back.left, perspective.left);
    EXPECT_EQ(back.far, perspective.far);
    EXPECT_FALSE(back.orthographic);
    EXPECT_EQ(spy->pendingTextureState(1, TSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(spy->pendingTextureState(1, TSS_TEXTURETRANSFORMFLAGS), 0u);
    EXPECT_EQ(spy->pendingTextureState(1, TSS_COLOROP), uint32_t(TOP_DISABLE));
    EXPECT_EQ(spy->pendingTextureState(1, TSS_ALPHAOP), uint32_t(TOP_DISABLE));
    const std::vector<RendererSpy::Call> transforms = spy->find(RendererRequest::TEXTURE_TRANSFORM, from);
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0].stage, 1);
    EXPECT_FALSE(transforms[0].matrix.equals(Matrix()));
    EXPECT_TRUE(transforms[1].matrix.equals(Matrix()));
    EXPECT_TRUE(effectChecks::restored(renderer));
    // The quad lies under the camera: world 0 at (camera x, water level, camera z).
    const Matrix world = renderer->getObjectTransform(0);
    EXPECT_EQ(world.m[3][0], 40.0f);
    EXPECT_EQ(world.m[3][1], 0.0f);
    EXPECT_EQ(world.m[3][2], -7.0f);
    renderer->endScene();
}

// The tint multiplies the reflection picture, then adds to it; the water shows half of it (its
// grey 0.5 times the picture, added onto a black frame).
TEST_F(Effect38Test, TintMultipliesThenAddsAndTheWaterShowsTheTintedPicture)
{
    useFrame(64, 64);
    SmartPtr<Effect38> water = makeWater();
    water->bumpScale = 0.0f;
    water->multiplyColor[0] = 0.5f;
    water->addColor[2] = 0.2f;
    clearTarget(water->reflection.get(), Color(0.6f, 0.4f, 0.2f, 1.0f));
    const std::vector<uint32_t> frame = picture(*water);
    const std::vector<uint32_t> tinted = contents(water->reflection.get());
    const double r = 0.6 * 0.5 * 255.0, g = 0.4 * 255.0, b = (0.2 + 0.2) * 255.0;
    EXPECT_TRUE(pixels::meanNear(tinted, 512, pixels::Rect{0, 0, 512, 512}, r, g, b, 2.0));
    EXPECT_TRUE(pixels::meanNear(frame, width, pixels::Rect{0, 0, width, height}, r / 2, g / 2, b / 2, 2.0));

    // The neutral tint leaves the picture as it is.
    water->multiplyColor[0] = 1.0f;
    water->addColor[2] = 0.0f;
    clearTarget(water->reflection.get(), Color(0.6f, 0.4f, 0.2f, 1.0f));
    picture(*water);
    EXPECT_TRUE(pixels::meanNear(contents(water->reflection.get()), 512, pixels::Rect{0, 0, 512, 512}, 0.6 * 255.0,
                                 0.4 * 255.0, 0.2 * 255.0, 1.0));
}

// A rectangle the main part draws in the water's pass at the top of the target lands mirrored
// (at the bottom) in the reflection, because the view is flipped; and the water shows the
// reflection where it lies in it: the rectangle appears on the quad at that same place, not
// flipped back. Of a rectangle across the middle only the half above the plane y = 0 is drawn.
// The frame's shape does not matter: the reflection is drawn with the frame's projection.
TEST_F(Effect38Test, WaterShowsTheReflectionAtItsOwnScreenPlace)
{
    for (const auto& size : {std::make_pair(64, 64), std::make_pair(96, 48)}) {
        SCOPED_TRACE(size.first);
        useFrame(size.first, size.second);
        SmartPtr<Effect38> water = makeWater();
        water->bumpScale = 0.0f;
        clearTarget(water->reflection.get());
        mirroredMarker(0.2f, 0.1f, 0.45f, 0.3f, Color(0.8f, 0.6f, 0.4f, 1.0f));
        mirroredMarker(0.6f, 0.3f, 0.85f, 0.7f, Color(0.2f, 0.8f, 0.6f, 1.0f));
        mainPart->add(water.get());
        startFrame();
        lookDown();
        renderFrame();
        const std::vector<uint32_t> frame = endFrame();
        const std::vector<uint32_t> reflected = contents(water->reflection.get());

        // In the reflection: the first marker mirrored to rows 0.7 .. 0.9, nothing where it was
        // drawn.
        EXPECT_TRUE(
            pixels::meanNear(reflected, 512, rect(0.22f, 0.72f, 0.43f, 0.88f, 512, 512), 204, 153, 102, 2.0));
        EXPECT_EQ(pixels::brightest(reflected, 512, rect(0.2f, 0.1f, 0.45f, 0.3f, 512, 512)), 0);
        // The second one clipped at the plane: its upper half mirrored to 0.5 .. 0.7.
        EXPECT_TRUE(pixels::meanNear(reflected, 512, rect(0.62f, 0.52f, 0.83f, 0.68f, 512, 512), 51, 204, 153, 2.0));
        EXPECT_EQ(pixels::brightest(reflected, 512, rect(0.6f, 0.31f, 0.85f, 0.49f, 512, 512)), 0);

        // On the water: each at the place it has in the reflection, at half strength.
        EXPECT_TRUE(
            pixels::meanNear(frame, width, rect(0.25f, 0.74f, 0.4f, 0.86f, width, height), 102, 76.5, 51, 3.0));
        EXPECT_EQ(pixels::brightest(frame, width, rect(0.2f, 0.1f, 0.45f, 0.3f, width, height)), 0);
        EXPECT_TRUE(
            pixels::meanNear(frame, width, rect(0.65f, 0.54f, 0.8f, 0.66f, width, height), 25.5, 102, 76.5, 3.0));
        EXPECT_EQ(pixels::brightest(frame, width, rect(0.6f, 0.33f, 0.85f, 0.47f, width, height)), 0);
    }
}

// The bump map offsets the lookup after the projective divide: a height ramp along u gives a
// constant du, which at time 0 moves the lookup by du x bumpScale along v. The reflected
// rectangle moves up on the screen by that fraction of its height (were the offset divided by
// w, 10 here, it would barely move).
TEST_F(Effect38Test, BumpOffsetMovesTheReflectionByItsTextureUnits)
{
    useFrame(64, 64);
    {
        Image ramp;
        ramp.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t g = uint32_t(x * 4);
                ramp.getPixels()[y * 64 + x] = 0xFF000000u | g << 16 | g << 8 | g;
            }
        ramp.saveJPG((dir.path() + "water_bump").c_str(), 100);
    }
    SmartPtr<Effect38> water = new Effect38(renderer);
    water->init();
    ASSERT_TRUE(water->bump->isBumpAvailable());
    // The screen's centre lies half a repeat into the ramp (camera x 83.33: u = 15.5).
    const float cameraX = 2500.0f / 30.0f;
    const uint32_t texel = water->bump->getImage(0)->getPixels()[32];
    const float du = float(int8_t(texel & 255u)) / 127.0f;
    ASSERT_GT(du, 0.05f);

    const auto topEdge = [&](float scale) {
        water->bumpScale = scale;
        clearTarget(water->reflection.get());
        mainPart->clearContents();
        mirroredMarker(0.0f, 0.1f, 1.0f, 0.3f, Color(1.0f, 1.0f, 1.0f, 1.0f));
        mainPart->add(water.get());
        startFrame();
        lookDown(cameraX);
        renderFrame();
        const std::vector<uint32_t> frame = endFrame();
        // The first row of the middle column that shows the rectangle.
        for (int y = 0; y < height; ++y)
            if (((frame[size_t(y * width + 32)] >> 8) & 255u) > 64u)
                return y;
        return -1;
    };
    const int still = topEdge(0.0f);
    ASSERT_NEAR(still, int(0.7f * 64.0f), 1);
    const int moved = topEdge(1.0f);
    EXPECT_NEAR(float(still - moved), du * 64.0f, 1.5f) << "du " << du;
}
