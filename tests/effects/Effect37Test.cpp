#include "effects/Effect37.h"
#include "platform/win/MessageQueue.h"
#include "scene/RM_Object.h"
#include "tests/effects/SceneEffectFixture.h"
#include "tests/effects/SolidBoxes.h"
#include "tests/effects/WorldCamera.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// A small box turned by a looping timer: the test's light marker.
const char* const kMarkerScene = R"(#VRML V2.0 utf8
DEF Lamp Transform {
  children [
    Shape {
      appearance Appearance { material Material { diffuseColor 1 1 0 emissiveColor 1 1 0 } }
      geometry IndexedFaceSet {
        coord Coordinate { point [ -100 -100 100, 100 -100 100, 100 100 100, -100 100 100,
                                   -100 -100 -100, 100 -100 -100, 100 100 -100, -100 100 -100 ] }
        coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1, 5, 4, 7, -1, 7, 6, 5, -1, 1, 5, 6, -1, 6, 2, 1, -1,
                     4, 0, 3, -1, 3, 7, 4, -1, 3, 2, 6, -1, 6, 7, 3, -1, 4, 5, 1, -1, 1, 0, 4, -1 ]
      }
    }
  ]
}
DEF LampTimer TimeSensor { loop TRUE cycleInterval 4 }
DEF LampSpin OrientationInterpolator { key [ 0, 0.5, 1 ] keyValue [ 0 1 0 0, 0 1 0 3.141593, 0 1 0 6.283185 ] }
ROUTE LampTimer.fraction_changed TO LampSpin.set_fraction
ROUTE LampSpin.value_changed TO Lamp.set_rotation
)";

// The test bench's side: the depth step early in its render, the shadowed step later.
class ShadowOwner : public EngineObject {
public:
    explicit ShadowOwner(Effect37* shadow) : shadow(shadow) {}
    void render(EngineObject* requester, int pass) override
    {
        shadow->renderDepth(requester, pass);
        if (objects)
            objects->render(requester, pass);
        shadow->renderShadowed(requester, pass);
    }
    void update(double) override {}
    Effect37* shadow;
    SmartPtr<SolidBoxes> objects;
};

// Something in the scene that, in the shadow pass, notes what is pending and asks for other
// states, as re-rendered effects do.
class Meddler : public EngineObject {
public:
    explicit Meddler(Renderer* renderer) : renderer(renderer) {}
    void render(EngineObject*, int pass) override
    {
        if (pass != PASS_SHADOW)
            return;
        colorWrite = renderer->getRenderState(RS_COLORWRITEENABLE);
        shadeMode = renderer->getRenderState(RS_SHADEMODE);
        view = renderer->getViewTransform();
        frustum = renderer->getFrustum();
        renderer->setRenderState(RS_COLORWRITEENABLE, 0xF);
        renderer->setTexture(0, nullptr);
        renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG2);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        renderer->setRenderState(RS_ZWRITEENABLE, 1);
        renderer->setDeferMode(1);
        renderer->setRenderState(RS_LIGHTING, 1);
        ++renders;
    }
    void update(double) override {}
    Renderer* renderer;
    uint32_t colorWrite = 0;
    uint32_t shadeMode = 0;
    Matrix view;
    Frustum frustum;
    int renders = 0;
};

class Effect37Test : public SceneEffectFixture {
protected:
    void writeMarker() { writeText("light_marker.wrl", kMarkerScene); }
    SmartPtr<Effect37> makeShadow()
    {
        SmartPtr<Effect37> shadow = new Effect37(renderer);
        shadow->init();
        spy->name(shadow.get(), "shadow");
        spy->name(shadow->depth.get(), "depth");
        return shadow;
    }
    // A camera somewhere else than the light, and a frustum of its own.
    // A scene of one meddler, begun with the camera placed.
    SmartPtr<Meddler> startWithMeddler()
    {
        SmartPtr<Meddler> meddler = new Meddler(renderer);
        mainPart->add(meddler.get());
        renderer->beginScene();
        placeCamera();
        return meddler;
    }
    void placeCamera()
    {
        placeWorldCamera(*renderer, Vector(-240.0f, 0.0f, 0.0f), Vector(-100.0f, 0.0f, 0.0f), 2000.0f);
    }
    // The wrapper of the frame's buffers that the depth step keeps.
    void nameKeptTarget(int from)
    {
        const std::vector<RendererSpy::Call> kept = spy->find(RendererRequest::GET_TARGET, from);
        ASSERT_EQ(kept.size(), 1u);
        spy->name(kept[0].object, "frame");
    }
    static bool sameFrustum(const Frustum& a, const Frustum& b)
    {
        return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top && a.near == b.near &&
               a.far == b.far && a.orthographic == b.orthographic && a.useAspect == b.useAspect;
    }
};

} // namespace

TEST_F(Effect37Test, InitMakesTheDepthTargetTheLightAndTheShadowBias)
{
    writeMarker();
    SmartPtr<Effect37> shadow = new Effect37(renderer);
    EXPECT_TRUE(shadow->running);
    shadow->time = 3.0;
    shadow->init();
    EXPECT_EQ(shadow->time, 0.0);
    ASSERT_TRUE(shadow->depth);
    EXPECT_EQ(shadow->depth->getWidth(), 1024);
    EXPECT_EQ(shadow->depth->getHeight(), 1024);
    ASSERT_TRUE(shadow->scene);
    EXPECT_TRUE(capture.boxes().empty());

    Matrix light;
    light.lookAt(Vector(-250.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(shadow->lightView.equals(light));
    EXPECT_EQ(shadow->lightFrustum.left, -0.15f);
    EXPECT_EQ(shadow->lightFrustum.top, 0.15f);
    EXPECT_EQ(shadow->lightFrustum.near, 0.25f);
    EXPECT_EQ(shadow->lightFrustum.far, 5500.0f);
    EXPECT_FALSE(shadow->lightFrustum.orthographic);
    EXPECT_FALSE(shadow->lightFrustum.useAspect);
    Matrix projection;
    projection.setProjection(shadow->lightFrustum, 1.0f);
    EXPECT_TRUE(shadow->lightProjection.equals(projection));
    EXPECT_EQ(capture.count("Matrix:lfrustumMatrix"), 1);

    const float h = 0.50048828f;
    const float rows[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 16777216.0f, 0}, {h, h, -400000.0f, 1.0f}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(shadow->shadowBias.m[r][c], rows[r][c]) << r << "," << c;
    EXPECT_FLOAT_EQ(Effect37::shadowBiasFor(512).m[3][0], 0.5009765625f);
}

// The loader reports the missing scene; the shadow steps run all the same, without a marker.
TEST_F(Effect37Test, AMissingMarkerSceneIsReportedAndTheShadowsGoOnWithoutIt)
{
    SmartPtr<Effect37> shadow = makeShadow();
    EXPECT_FALSE(shadow->scene);
    EXPECT_EQ(capture.countStarting("RM_Object::loadObjectIntern - Object not found:light_marker, looked for as "), 1);
    platform::resetMessageQueue();
    SmartPtr<ShadowOwner> owner = new ShadowOwner(shadow.get());
    mainPart->add(owner.get());
    renderer->beginScene();
    placeCamera();
    const int from = spy->mark();
    renderFrame();
    const int to = spy->mark();
    renderer->endScene();
    nameKeptTarget(from);
    EXPECT_EQ(spy->targetSequence(from, to), (Seq{"render null 1", "getTarget frame", "setTarget depth", "clear 3",
                                                  "render shadow 32", "setTarget frame", "render shadow 32"}));
    EXPECT_TRUE(effectChecks::restored(renderer));
}

// Both steps act in pass 1 exactly and only while running; the effect's own render is empty.
TEST_F(Effect37Test, OnlyPassOneWhileRunning)
{
    SmartPtr<Effect37> shadow = makeShadow();
    SmartPtr<ShadowOwner> owner = new ShadowOwner(shadow.get());
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *owner, {PASS_FRAME}));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *shadow, {0, false}));
    // A pass with the frame bit among others is not pass 1.
    renderer->beginScene();
    int from = spy->mark();
    owner->render(nullptr, PASS_FRAME | PASS_LAYER);
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
    shadow->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *owner, {0, false}));
}

TEST_F(Effect37Test, TheDepthStepDrawsFromTheLightWithColorWritesLockedOff)
{
    SmartPtr<Effect37> shadow = makeShadow();
    SmartPtr<Meddler> meddler = startWithMeddler();
    const Matrix camera = renderer->getViewTransform();
    const Frustum frustum = renderer->getFrustum();
    renderer->setRenderState(RS_COLORWRITEENABLE, 0x7);
    const int from = spy->mark();
    shadow->renderDepth(nullptr, PASS_FRAME);
    nameKeptTarget(from);
    EXPECT_EQ(spy->targetSequence(from), (Seq{"getTarget frame", "setTarget depth", "clear 3", "render shadow 32",
                                              "setTarget frame"}));
    const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].depth, 0.975f);
    EXPECT_EQ(spy->lockOrder(from), (Seq{"lock COLORWRITEENABLE", "unlock COLORWRITEENABLE"}));
    // Seen from the light, flat, with colour writes off whatever the scene asks.
    EXPECT_EQ(meddler->renders, 1);
    EXPECT_EQ(meddler->colorWrite, 0u);
    EXPECT_EQ(meddler->shadeMode, uint32_t(SHADE_FLAT));
    EXPECT_TRUE(meddler->view.equals(shadow->lightView));
    EXPECT_TRUE(sameFrustum(meddler->frustum, shadow->lightFrustum));
    bool refused = false;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::RENDER_STATE, from))
        refused |= c.index == RS_COLORWRITEENABLE && c.value == 0xF && c.refused;
    EXPECT_TRUE(refused);
    // Afterwards: the kept colour writes, smooth shading, the camera and its frustum.
    EXPECT_EQ(spy->pendingRenderState(RS_COLORWRITEENABLE), 0x7u);
    EXPECT_TRUE(renderer->isStateChangeable(RS_COLORWRITEENABLE));
    EXPECT_EQ(spy->pendingRenderState(RS_SHADEMODE), uint32_t(SHADE_GOURAUD));
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_TRUE(sameFrustum(renderer->getFrustum(), frustum));
    renderer->endScene();
}

TEST_F(Effect37Test, TheShadowedStepLocksEightStatesAroundTheReRender)
{
    writeMarker();
    SmartPtr<Effect37> shadow = makeShadow();
    SmartPtr<Meddler> meddler = startWithMeddler();
    const Matrix camera = renderer->getViewTransform();
    const int from = spy->mark();
    shadow->renderShadowed(nullptr, PASS_FRAME);
    const int to = spy->mark();

    const Seq names = {"TEXTURE", "STAGESTATES", "ALPHABLENDENABLE", "SRCBLEND", "DESTBLEND", "ZWRITEENABLE",
                       "DEFERMODE", "LIGHTING"};
    Seq expected;
    for (const std::string& n : names)
        expected.push_back("lock " + n);
    for (const std::string& n : names)
        expected.push_back("unlock " + n);
    EXPECT_EQ(spy->lockOrder(from, to), expected);

    // Everything the scene asked for during the pass was ignored.
    int refused = 0;
    for (const RendererSpy::Call& c : spy->between(from, to))
        refused += c.refused;
    EXPECT_EQ(refused, 8) << "the texture, a stage state, five render states and the defer mode";
    EXPECT_EQ(meddler->renders, 1);

    // The depth target on stage 0, looked up projectively from camera-space positions.
    Matrix toLight = shadow->lightView;
    toLight.invert();
    const Matrix t = camera * toLight * shadow->lightProjection * shadow->shadowBias;
    EXPECT_TRUE(shadow->cameraToDepthTexture(camera).equals(t));
    const std::vector<RendererSpy::Call> transforms = spy->find(RendererRequest::TEXTURE_TRANSFORM, from, to);
    ASSERT_EQ(transforms.size(), 2u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(transforms[0].matrix.m[r][c], t.m[r][c], std::fabs(t.m[r][c]) * 1e-6 + 1e-6);
    EXPECT_TRUE(transforms[1].matrix.equals(Matrix()));
    EXPECT_EQ(spy->sequence(from, to, {RendererRequest::SET_TEXTURE, RendererRequest::TEXTURE_STATE})[0], "setTexture 0 depth");
    const std::vector<std::pair<int, uint32_t>> stageStates = [&] {
        std::vector<std::pair<int, uint32_t>> out;
        for (const RendererSpy::Call& c : spy->find(RendererRequest::TEXTURE_STATE, from, to))
            if (c.stage == 0 && !c.refused)
                out.emplace_back(c.index, c.value);
        return out;
    }();
    EXPECT_EQ(stageStates, (std::vector<std::pair<int, uint32_t>>{{TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION},
                                                                  {TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT4 | TTFF_PROJECTED},
                                                                  {TSS_MAGFILTER, TEXF_LINEAR},
                                                                  {TSS_MINFILTER, TEXF_LINEAR},
                                                                  {TSS_MIPFILTER, TEXF_NONE},
                                                                  {TSS_TEXCOORDINDEX, TCI_PASSTHRU},
                                                                  {TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE}}));
    // Unlocked, the states take requests again.
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->setRenderState(RS_LIGHTING, 1);
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 1u);
    renderer->setDeferMode(2);
    EXPECT_EQ(spy->pendingDeferMode(), 2);
    renderer->endScene();
}

// The marker is drawn after the shadowed re-render at a tenth of its size at the light, and
// its scene is advanced to the effect's time.
TEST_F(Effect37Test, TheMarkerIsDrawnAfterTheShadowedPassAndFollowsTheEffectsTime)
{
    writeMarker();
    SmartPtr<Effect37> shadow = makeShadow();
    ASSERT_TRUE(shadow->scene);
    renderer->beginScene();
    placeCamera();
    shadow->update(1.0);
    const int from = spy->mark();
    shadow->renderShadowed(nullptr, PASS_FRAME);
    const Seq shape = spy->targetSequence(from);
    ASSERT_GE(shape.size(), 2u);
    EXPECT_EQ(shape[0], "render shadow 32");
    EXPECT_EQ(shape.back(), "draw");
    renderer->endScene();
    // A quarter turn after one second of a four-second turn.
    ASSERT_GT(shadow->scene->getOneMeshCount(), 0);
    const Matrix world = shadow->scene->getOneMesh(0)->getWorldMatrix();
    EXPECT_NEAR(std::fabs(world.m[0][2]), 1.0f, 1e-3f);
    // Stopped: no draw, no update.
    shadow->setRunning(false);
    renderer->beginScene();
    const int stopped = spy->mark();
    shadow->renderShadowed(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(stopped));
    renderer->endScene();
}

// The light at (-250, 0, 0) looks along +x; a small box 5 units in front of it (behind the
// camera) throws its shadow onto a grey wall 150 units from it. The wall gains its colour
// again where the light reaches it and stays at its own colour in the shadow. Only what lies
// within the depth target's cleared depth of 0.975 (about 10 units from the light) is
// written into it; the reference carries a bias of 400000 / (2^24 - 1).
TEST_F(Effect37Test, ABoxInFrontOfTheLightLeavesAnUnlitPatchOnTheWall)
{
    SmartPtr<Effect37> shadow = makeShadow();
    platform::resetMessageQueue();
    SmartPtr<ShadowOwner> owner = new ShadowOwner(shadow.get());
    owner->objects = new SolidBoxes(renderer, PASS_FRAME | PASS_SHADOW);
    owner->objects->add(Vector(-245.0f, 0.0f, 0.0f), Vector(0.1f, 1.0f, 1.0f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    owner->objects->add(Vector(-100.0f, 0.0f, 0.0f), Vector(1.0f, 80.0f, 80.0f), Color(0.3f, 0.3f, 0.3f, 1.0f));
    mainPart->add(owner.get());

    startWorldFrame(*renderer, Vector(-240.0f, 0.0f, 0.0f), Vector(-100.0f, 0.0f, 0.0f), 2000.0f);
    renderFrame();
    const std::vector<uint32_t> picture = endFrame();

    // From (-240, 0, 0) the wall's face lies 139 units away: the shadow (30 units about the
    // centre) covers columns 32 +- 6.9 and rows 24 +- 6.9; the wall reaches 32 +- 18.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{29, 21, 35, 27}, 77, 77, 77, 4));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{17, 21, 23, 27}, 153, 153, 153, 4));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{41, 21, 47, 27}, 153, 153, 153, 4));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{29, 9, 35, 14}, 153, 153, 153, 4));
    // The depth step cleared the target's colour and never wrote it.
    SmartPtr<Image> color = shadow->depth->getImage(0);
    ASSERT_TRUE(color && !color->isEmpty());
    const std::vector<uint32_t> depthColor(color->getPixels(),
                                            color->getPixels() + color->getWidth() * color->getHeight());
    EXPECT_EQ(pixels::brightest(depthColor, color->getWidth(), pixels::Rect{0, 0, 1024, 1024}), 0);
}
