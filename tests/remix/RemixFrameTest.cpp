// The remix's frame, seen through a renderer spy and noting parts.
// Sections: the noting parts and the fixture; the steps in order and the frame target; time
// echoes, instances, sideways blur, screen multiply; followed objects; indices naming nothing;
// the overlay and the markers; the precache; the glow radius.
#include "render/RenderPass.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "tests/remix/RemixFixture.h"
#include "tests/support/EffectChecks.h"
#include "tests/support/RendererSpy.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The noted parts and noteScene have no way to reach the fixture, so they write through this
// pointer. Clearing it in TearDown stops notes after the test.
RendererSpy* activeSpy = nullptr;

// A part of the remix frame that notes each render it receives ("label" ... "/label"), so that
// the nested renders it asks for can be told from the frame's own steps.
template <class Base>
class Noted : public Base {
public:
    using Base::Base;
    // The opening note carries the pass and the closing "/label" marks its end, so steps() can
    // drop whatever the part draws between them. The note comes before the part's own render, so
    // it shows the call even when the part then draws nothing.
    void render(EngineObject* requester, int pass) override
    {
        if (activeSpy)
            activeSpy->note(label + " " + std::to_string(pass));
        Base::render(requester, pass);
        if (activeSpy)
            activeSpy->note("/" + label);
    }
    std::string label;
};

// The layer drawer also keeps where and how strongly each copy was drawn.
class NotedLayers : public RemixLayers {
public:
    using RemixLayers::RemixLayers;
    // Layers get no closing note, and steps() treats them as leaves. A copy is kept even without a
    // spy, so x and alpha are the values the frame set for that draw.
    void render(EngineObject* requester, int pass) override
    {
        if (activeSpy)
            activeSpy->note("layer " + activeSpy->nameOf(texture.get()));
        copies.push_back({x, alpha});
        RemixLayers::render(requester, pass);
    }
    struct Copy {
        float x, alpha;
    };
    std::vector<Copy> copies;
};

bool noteScene(Mesh*, InternMaterial*, std::intptr_t, std::intptr_t)
{
    if (activeSpy)
        activeSpy->note("scene");
    return true;
}

// An initialised remix on the data set's pictures and scene, without dispatch, its glows, fade,
// image process, fader, text and layer drawer replaced by noted ones; a spy on the renderer.
class RemixFrame : public RemixFixture {
protected:
    void SetUp() override
    {
        RemixFixture::SetUp();
        useBuiltPicturesAndScenes("revision 0\n");
        // Scene 0 is the stage; container 0 holds one picture, container 1 holds two and container
        // 2 holds one.
        dir.write("remix.txt", "= loadScene ( 0 , &fxStage )\n= loadImages ( 0 , &checker )\n"
                               "= loadImages ( 1 , &solidRed , &Bubble )\n= loadImages ( 2 , &solidGreen )");
        remix = new Remix(renderer);
        remix->init();
        spy = std::make_unique<RendererSpy>(renderer);
        activeSpy = spy.get();
        replaceParts();
        // Only the first picture of each container is named. The second picture of container 1
        // stays unnamed, which is why the precache test only says it is not image1.
        for (int i = 0; i < 3; ++i)
            spy->name(remix->getImageContainer(i)->images[0].get(), std::string("image") + char('0' + i));
        spy->name(remix->renderTargets[4].get(), "frame");
        MeshContainer* stage = remix->getSceneContainer(0);
        // Every mesh of the stage reports through the callback, so scene draws show up as "scene"
        // notes.
        for (int i = 0; i < stage->getOneMeshCount(); ++i)
            if (SmartPtr<Mesh> mesh = stage->getMesh(i))
                mesh->setRenderCallback(noteScene, 0, 0);
        remix->getScene(0)->visible = true;
    }
    void TearDown() override
    {
        // The pointer is cleared before the spy is freed, and the layer drawer is released before
        // the remix's teardown.
        activeSpy = nullptr;
        layers = nullptr;
        spy.reset();
        RemixFixture::TearDown();
    }

    template <class T>
    SmartPtr<Noted<T>> noted(Noted<T>* part, const char* label)
    {
        part->label = label;
        return part;
    }

    // Each replacement is given the same targets the frame uses, with target 4 being the one the
    // spy names "frame". Assigning them into the remix replaces the parts init made.
    void replaceParts()
    {
        Remix& r = *remix;
        auto g = noted(new Noted<Glow>(renderer), "glow");
        g->setTargets(r.renderTargets[0], r.renderTargets[1], r.renderTargets[2]);
        g->init(10, 0.05f);
        r.glow = g;
        auto blur = noted(new Noted<GlowMotionBlur>(renderer), "motionBlur");
        blur->setTargets(r.renderTargets[3], r.renderTargets[4]);
        blur->init(10, 0.15f);
        r.glowMotionBlur = blur;
        auto shader = noted(new Noted<ShaderIpp>(renderer), "shader");
        shader->setTarget(r.renderTargets[4]);
        shader->init();
        r.shaderIpp = shader;
        auto fade = noted(new Noted<Layer4>(remix.get()), "sphereFade");
        fade->init();
        r.fadeLayer = fade;
        auto fader = noted(new Noted<RemixFader>(renderer), "overBlend");
        fader->init();
        r.fader = fader;
        auto dust = noted(new Noted<Effect47>(renderer), "heldEffect");
        dust->init();
        r.effect47 = dust;
        auto text = noted(new Noted<Effect13>(renderer), "overlay");
        text->init(true, 0);
        r.textEffect = text;
        layers = new NotedLayers(remix.get());
        layers->init();
        r.layers = layers;
    }

    // The frame's own steps: notes of nested renders dropped, repeats of a note folded.
    std::vector<std::string> steps(int from) const
    {
        std::vector<std::string> out;
        int depth = 0;
        for (std::string s : spy->sequence(from, -1, {RendererRequest::SET_TARGET, RendererRequest::RENDER_STATE})) {
            // Of all the render states, only the screen multiply's blend state is kept as a step.
            if (s.rfind("renderState", 0) == 0 && s != "renderState SRCBLEND=8")
                continue;
            if (s[0] == '/') {
                --depth;
                continue;
            }
            // Any note that is not a layer, scene, target or state is a noted part opening. Only
            // an opening at depth 1 is kept; everything inside a part is dropped. Example: "glow
            // 1", "scene", "/glow" keeps only "glow 1".
            const bool opens = s.rfind("layer ", 0) != 0 && s != "scene" && s.rfind("setTarget", 0) != 0 &&
                               s.rfind("renderState", 0) != 0;
            if (depth > 0 || opens) {
                depth += opens ? 1 : 0;
                if (depth > 1 || !opens)
                    continue;
            }
            // The target given back is the one the frame found bound.
            if (s.rfind("setTarget #", 0) == 0)
                s = "setTarget back";
            // Runs of the same step fold together, so a stage of several meshes gives one "scene".
            if (out.empty() || out.back() != s)
                out.push_back(s);
        }
        return out;
    }

    RemixImageContainer& image(int n) { return *remix->getImageContainer(n); }

    // The mark is taken after beginScene, so steps(from) sees only this frame's remix render.
    int frame(int pass = PASS_FRAME)
    {
        renderer->beginScene();
        const int from = spy->mark();
        remix->render(nullptr, pass);
        renderer->endScene();
        return from;
    }

    std::unique_ptr<RendererSpy> spy;
    SmartPtr<NotedLayers> layers;
};

using Steps = std::vector<std::string>;

} // namespace

TEST_F(RemixFrame, DrawsItsStepsInOrder)
{
    Remix& r = *remix;
    image(0).enabled = true;
    image(1).enabled = image(1).inFront = image(1).beforeGlow = true;
    image(2).enabled = image(2).inFront = true;
    r.glowEnabled = true;
    r.glowType = 0;
    r.objectBlender = true;
    r.objectBlenderScene = 0;
    r.sphereFade = 0.5f;
    r.overBlend = true;
    r.overBlendMode = 0;
    r.screenMultiply = true;
    r.showInfo = true;
    const int from = frame();
    // Steps before "setTarget back" go to the target named frame. image1 is drawn there because
    // beforeGlow is set; image2, only inFront, appears after the switch back, together with the
    // fade, the overblend, the multiply's blend state and the overlay.
    const Steps expected = {"setTarget frame", "layer image0", "scene", "heldEffect 1", "layer image1", "glow 1", "setTarget back",
                            "layer image0", "scene", "sphereFade 1", "layer image1", "layer image2", "overBlend 1",
                            "renderState SRCBLEND=8", "overlay 1"};
    EXPECT_EQ(steps(from), expected);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RemixFrame, MotionBlurAndTheImageProcessFollowTheGlowStep)
{
    Remix& r = *remix;
    image(2).enabled = image(2).inFront = true;
    r.glowEnabled = true;
    r.glowType = 3;
    // Type 3 has no glow note of its own; the motion blur follows the switch back.
    EXPECT_EQ(steps(frame()), (Steps{"setTarget frame", "scene", "heldEffect 1", "setTarget back", "motionBlur 1", "layer image2", "overlay 1"}));
    r.glowType = 5;
    r.sphereFade = 0.2f;
    // Type 5 with no layer drawn before the glow switches no target at all, and the image process
    // runs after the fade.
    EXPECT_EQ(steps(frame()), (Steps{"scene", "heldEffect 1", "sphereFade 1", "shader 1", "layer image2", "overlay 1"}));
}

TEST_F(RemixFrame, OnlyTheNormalFrameSwitchesToTheFrameTarget)
{
    Remix& r = *remix;
    r.overBlend = true;
    r.objectBlender = true;
    r.objectBlenderScene = 0;
    for (int pass : {PASS_GLOW, PASS_LAYER, PASS_WATER}) {
        const int from = frame(pass);
        EXPECT_EQ(spy->count(RendererRequest::SET_TARGET, from), 0) << pass;
    }
    // The overblend draws in the layer pass too, never in the glow pass.
    EXPECT_EQ(steps(frame(PASS_LAYER)), (Steps{"scene", "heldEffect 16", "overBlend 16"}));
    // "overBlend 4" shows only that the remix passed the glow pass on. The fader itself draws only
    // in passes 1 and 16, as RemixFaderTest checks.
    EXPECT_EQ(steps(frame(PASS_GLOW)), (Steps{"scene", "heldEffect 4", "overBlend 4"}));
}

TEST_F(RemixFrame, TimeEchoesAndInstancesDrawOnlyCopiesAfterTheStart)
{
    RemixScene& scene = *remix->getScene(0);
    auto scenesDrawn = [&]() {
        int n = 0;
        for (const std::string& s : spy->sequence(frame(), -1, {RendererRequest::BEGIN_SCENE}))
            n += s == "scene";
        return n;
    };
    const int once = scenesDrawn();
    ASSERT_GT(once, 0);
    scene.time = 0.7;
    scene.timeStretch = 2;
    scene.timeStretchAmount = 0.5f;
    EXPECT_EQ(scenesDrawn(), 2 * once);
    const Array<double> times = Remix::stretchTimes(0.7, 2, 0.5f);
    ASSERT_EQ(times.getSize(), 2);
    // The earlier copy lies 0.5 before 0.7; both copies are at or after the start, so both are
    // drawn.
    EXPECT_NEAR(times[0], 0.2, 1e-6);
    EXPECT_NEAR(times[1], 0.7, 1e-6);

    scene.timeStretch = 0;
    scene.time = 0.25;
    scene.instanceCount = 5;
    scene.instanceTimeStep = -0.1f;
    // Five copies stepping back 0.1 from 0.25 fall below zero after the third, and the test
    // expects three draws.
    EXPECT_EQ(scenesDrawn(), 3 * once);
    scene.instanceCount = 5000;
    scene.instanceTimeStep = 0.0f;
    // The 5000 copies are held to 1000 draws, and the count is reported in a message.
    EXPECT_EQ(scenesDrawn(), 1000 * once);
    EXPECT_TRUE(capture.contains("Remix::render - instanceCount above the instance points: 5000"));
}

TEST_F(RemixFrame, XBlurDrawsTwiceTheCountWithCosineWeights)
{
    RemixImageContainer& layer = image(2);
    layer.enabled = layer.inFront = true;
    layer.alpha = 0.8f;
    layer.x = 0.1f;
    layer.xBlurCount = 2;
    layer.xBlurMin = layer.xBlurMax = 0.2f;
    frame();
    // A count of 2 gives copies for i = -2 to 1, four in all.
    ASSERT_EQ(layers->copies.size(), 4u);
    for (int i = -2; i < 2; ++i) {
        const NotedLayers::Copy& c = layers->copies[std::size_t(i + 2)];
        // For i = 0 the alpha is 0.8 × 1.01 / 4 = 0.202, and for i = -2 the x is 0.1 - 0.2 = -0.1.
        EXPECT_NEAR(c.alpha, 0.8 * (0.5 * std::cos(i / 3.1416) + 0.51) / 4.0, 1e-5) << i;
        EXPECT_NEAR(c.x, 0.1 + 0.2 * i / 2.0, 1e-6) << i;
    }
    // A negative count runs its copy loop zero times.
    layer.xBlurCount = -2;
    layers->copies.clear();
    frame();
    EXPECT_TRUE(layers->copies.empty());
}

TEST_F(RemixFrame, ScreenMultiplyPutsItsStatesBack)
{
    remix->screenMultiply = true;
    // Nothing after it in the frame.
    remix->textEffect = nullptr;
    remix->screenMultiplyColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    const int from = frame();
    const Steps s = steps(from);
    EXPECT_NE(std::find(s.begin(), s.end(), "renderState SRCBLEND=8"), s.end());
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    // The test expects lighting pending at 1 and culling at CULL_CCW after the multiply.
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 1u);
    EXPECT_EQ(spy->pendingRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    const Color& c = remix->quadMesh->getColor(0);
    // The quad gets the multiply colour halved: (1, 0.5, 0) becomes (0.5, 0.25, 0).
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
}

TEST_F(RemixFrame, FollowedObjectsPlaceTheirLayers)
{
    RemixImageContainer& free = image(0);
    free.objectX = free.objectY = 0.3f;
    RemixImageContainer& shrunk = image(1);
    shrunk.trackedObject = new OneMesh();
    shrunk.trackedObject->setScale(Vector(0.5f, 0.5f, 0.5f));
    frame();
    // The layer without a tracked object has its object position reset to 0 by the frame.
    EXPECT_EQ(free.objectX, 0.0f);
    EXPECT_EQ(free.objectY, 0.0f);
    // The tracked mesh belongs to no scene, and the test expects -1000 for both coordinates and a
    // width of 0.
    EXPECT_EQ(shrunk.objectX, -1000.0f);
    EXPECT_EQ(shrunk.objectY, -1000.0f);
    EXPECT_EQ(shrunk.objectWidth, 0.0f);
}

TEST_F(RemixFrame, APlacementFollowsTheObjectOnScreen)
{
    Frustum frustum;
    frustum.setNearFar(1.0f, 100.0f);
    frustum.setFov(3.1415927f / 2.0f);
    struct Case {
        float x, y, scale;
        float screenX, screenY, size;
    };
    // A quarter-turn field of view: at distance 10, x = 5 lies halfway to the right edge.
    const Case cases[] = {{0.0f, 0.0f, 3.0f, 0.5f, 0.5f, 2.0f}, {5.0f, 5.0f, 1.0f, 0.75f, 0.25f, 0.0f}};
    for (const Case& c : cases) {
        Matrix world;
        world.setTranslation(c.x, c.y, 10.0f);
        float placed[4];
        Remix::trackedPlacement(world, Vector(c.scale, c.scale, c.scale), Matrix(), frustum, 1.0f, placed);
        EXPECT_NEAR(placed[0], c.screenX, 1e-4f) << c.x;
        EXPECT_NEAR(placed[1], c.screenY, 1e-4f) << c.x;
        EXPECT_FLOAT_EQ(placed[2], c.size) << c.x;
        EXPECT_FLOAT_EQ(placed[3], c.size) << c.x;
    }
}

TEST_F(RemixFrame, IndicesNamingNothingSkipTheirStep)
{
    Remix& r = *remix;
    image(0).enabled = true;
    // Container 0 holds one picture, only scene 0 exists, and 12 and -5 name no router. Each step
    // is reported and skipped, so no layer copy is drawn.
    image(0).imageNr = 4;
    r.effectCamera = 12;
    r.objectBlender = true;
    r.objectBlenderScene = 7;
    remix->getScene(0)->instanceCount = 2;
    remix->getScene(0)->instanceRouter = -5;
    frame();
    EXPECT_TRUE(capture.contains("Remix::render - imageNr names no picture of its layer: 4"));
    EXPECT_TRUE(capture.contains("Remix::render - effectCamera names no matrix router: 12"));
    EXPECT_TRUE(capture.contains("Remix::render - objectBlenderScene has no scene: 7"));
    EXPECT_TRUE(capture.contains("Remix::render - instanceRouter names no matrix router: -5"));
    EXPECT_TRUE(layers->copies.empty());
}

TEST_F(RemixFrame, TheOverlayLinesAndTheMarkerFlashes)
{
    Remix& r = *remix;
    // 75.5 seconds shows as 01:15, and 59.94 fps is shown with one decimal.
    EXPECT_EQ(Remix::infoLine(75.5, 59.94f, 1234), String("01:15;12    59.9 fps / 1234 Faces"));
    r.displayMarkers = true;
    r.texts.add("first");
    r.texts.add("second");
    const int flashing[] = {3, 10, 11, 500, 900, 999};
    for (int i : flashing)
        r.markerFlash[i] = 37;
    const Array<Remix::OverlayText> items = r.overlayTexts(60.0f, 0);
    ASSERT_EQ(items.getSize(), 8);
    EXPECT_EQ(items[0].y, 0.003125f);
    EXPECT_EQ(items[1].y, 0.0f);
    EXPECT_EQ(items[1].text, String("first"));
    EXPECT_EQ(items[3].y, 0.05f);
    for (int k = 4; k < 8; ++k) {
        EXPECT_EQ(items[k].text, String("+"));
        // Each call lowers every flashing entry by one, from 37 to 36, and the marker's alpha is
        // that ratio.
        EXPECT_FLOAT_EQ(items[k].color.a, 36.0f / 37.0f);
        EXPECT_FLOAT_EQ(items[k].y, 0.1f);
    }
    for (int i : flashing)
        EXPECT_EQ(r.markerFlash[i], 36) << i;

    r.showInfo = true;
    const Array<Remix::OverlayText> withInfo = r.overlayTexts(60.0f, 0);
    EXPECT_EQ(withInfo[0].text.getCString()[0], '0');
    // With the info line shown, the first text is the time line and the later items move down to
    // 0.114.
    EXPECT_FLOAT_EQ(withInfo[3].y, 0.114f);
}

TEST_F(RemixFrame, PrecacheDrawsEveryPictureOnceAndLeavesEverythingStopped)
{
    remix->setAllEffectsRunning(true);
    remix->particles->setRunning(false);
    remix->precache();
    std::vector<std::string> drawn;
    for (const std::string& s : spy->sequence(0, -1, {RendererRequest::BEGIN_SCENE}))
        if (s.rfind("layer ", 0) == 0)
            drawn.push_back(s);
    // The four pictures are image0, image1, the unnamed second picture of container 1, and image2.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], "layer image0");
    EXPECT_EQ(drawn[1], "layer image1");
    EXPECT_NE(drawn[2], "layer image1");
    EXPECT_EQ(drawn[3], "layer image2");
    for (int number : {20, 38, 41, 42, 46})
        EXPECT_FALSE(remix->getEffect(number)->running) << number;
    EXPECT_FALSE(remix->layers->isActive());
}

TEST_F(RemixFrame, TheGlowRadiusReachesTheBlurGlowsAfterTheyDrew)
{
    Remix& r = *remix;
    r.glowEnabled = true;
    // The spread is read before any frame and checked at the end to be nonzero, so setting a
    // radius of 0 is a visible change.
    const float spread = r.glow2->shift;
    for (int type : {1, 2}) {
        r.glowType = type;
        GlowBase* chosen = type == 1 ? static_cast<GlowBase*>(r.glow2.get()) : r.glowRadial.get();
        const float before = chosen->shift;
        // A negative radius leaves the shift as it was, while a radius of 0 sets it. Type 1 uses
        // glow2 and type 2 uses glowRadial.
        r.glowRadius = -1.0f;
        frame();
        EXPECT_EQ(chosen->shift, before) << type;
        r.glowRadius = 0.0f;
        frame();
        EXPECT_EQ(chosen->shift, 0.0f) << type;
    }
    r.glowType = 0;
    r.glowRadius = 0.5f;
    const float plain = r.glow->shift;
    frame();
    // The plain glow of type 0 keeps its shift whatever the radius.
    EXPECT_EQ(r.glow->shift, plain);
    EXPECT_NE(spread, 0.0f);
}
