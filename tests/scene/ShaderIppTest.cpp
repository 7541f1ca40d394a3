#include "core/Image.h"
#include "platform/win/MessageQueue.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/ShaderIpp.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// Has everything it holds drawn for pass 1, whatever pass it is asked for: a main part that
// does not hand the pass on.
class PassIgnoringPart : public EngineObject {
public:
    explicit PassIgnoringPart(EngineObject* held) : held(held) {}
    void render(EngineObject* requester, int) override { held->render(requester, PASS_FRAME); }
    void update(double) override {}

private:
    SmartPtr<EngineObject> held;
};

// A grey of `level` over the whole target in the frame's pass and in the pass the process
// asks for.
FakeMainPart::Marker grey(int level)
{
    FakeMainPart::Marker m;
    m.passes = PASS_FRAME | PASS_GLOW;
    const float v = float(level) / 255.0f;
    m.color = Color(v, v, v, 1.0f);
    return m;
}

} // namespace

class ShaderIppTest : public EffectFixture {
protected:
    SmartPtr<ShaderIpp> makeProcess(int mode = 1)
    {
        SmartPtr<ShaderIpp> ipp = new ShaderIpp(renderer);
        ipp->init();
        ipp->setMode(mode);
        spy->name(ipp.get(), "ipp");
        spy->name(ipp->getTarget(), "small");
        spy->name(ipp->getRamp(), "ramp");
        return ipp;
    }

    std::vector<std::uint32_t> frame()
    {
        startFrame();
        renderFrame();
        return endFrame();
    }
    const pixels::Rect all() const { return pixels::fromFractions(0.1f, 0.1f, 0.9f, 0.9f, width, height); }
};

TEST(ShaderIppRamp, RowYQuantisesInStepsOfYPlusOne)
{
    const struct {
        int x, y, value;
    } cases[] = {{0, 0, 0},     {200, 0, 200}, {255, 0, 255}, {10, 1, 10},  {11, 1, 10},
                 {255, 1, 254}, {37, 9, 30},   {180, 99, 100}, {255, 254, 255}, {254, 254, 0},
                 {100, 255, 0}, {255, 255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ShaderIpp::rampValue(c.x, c.y), c.value) << c.x << "," << c.y;
}

TEST(ShaderIppRamp, TheProgramIsTwentyFiveTokensOfPixelShader14)
{
    const std::vector<std::uint32_t> tokens = ShaderIpp::programTokens();
    EXPECT_EQ(tokens.size(), 25u);
    EXPECT_EQ(tokens.front(), 0xFFFF0104u);
    EXPECT_EQ(tokens.back(), 0x0000FFFFu);
}

// The quad with four texture sets, the small target, the ramp filled by its formula, and
// the program the device takes.
TEST_F(ShaderIppTest, InitBuildsTheQuadTheTargetTheRampAndTheShader)
{
    SmartPtr<ShaderIpp> ipp = new ShaderIpp(renderer);
    EXPECT_EQ(ipp->getMode(), 0);
    EXPECT_EQ(ipp->rampRow, 0.0f);
    ipp->init();
    EXPECT_EQ(ipp->getQuad().getTextureSetCount(), 4);
    ASSERT_NE(ipp->getTarget(), nullptr);
    EXPECT_EQ(ipp->getTarget()->getWidth(), 128);
    EXPECT_EQ(ipp->getTarget()->getHeight(), 128);
    ASSERT_NE(ipp->getRamp(), nullptr);
    SmartPtr<Image> ramp = ipp->getRamp()->getImage(0);
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->getWidth(), 256);
    EXPECT_EQ(ramp->getHeight(), 256);
    EXPECT_EQ(ipp->getRamp()->getImageCount(), 1);
    for (int y : {0, 1, 9, 99, 255}) {
        for (int x : {0, 37, 180, 255}) {
            const std::uint32_t v = std::uint32_t(ShaderIpp::rampValue(x, y));
            EXPECT_EQ(ramp->getPixels()[y * 256 + x], 0xFF000000u | (v << 16) | (v << 8) | v) << x << "," << y;
        }
    }
    EXPECT_NE(ipp->getShader(), 0u);
    EXPECT_TRUE(capture.boxes().empty());
}

// The remix mode hands in its own target: it is kept and no other is made.
TEST_F(ShaderIppTest, ATargetHandedInIsKept)
{
    SmartPtr<RenderTarget> shared = renderer->createRenderTarget();
    shared->create(256, 128);
    SmartPtr<ShaderIpp> ipp = new ShaderIpp(renderer);
    ipp->setTarget(shared);
    const int from = spy->mark();
    ipp->init();
    EXPECT_EQ(ipp->getTarget(), shared.get());
    for (const RendererSpy::Call& call : spy->find(RendererRequest::CREATE, from))
        EXPECT_NE(call.index, int(RendererRequest::RENDER_TARGET));
}

TEST_F(ShaderIppTest, ARefusedProgramIsFatal)
{
    Renderer bare; // no device
    ShaderIpp ipp(&bare);
    ipp.incRef(); // lives on the stack
    ipp.createShaders();
    EXPECT_TRUE(capture.contains("couldnt create shaders"));
    EXPECT_EQ(ipp.getShader(), 0u);
    platform::resetMessageQueue();
}

TEST_F(ShaderIppTest, OnlyTheFramePassActs)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *ipp, {PASS_FRAME}));
}

// Off, the frame is not drawn a second time and nothing is requested.
TEST_F(ShaderIppTest, ModeZeroCausesNoSecondRendering)
{
    SmartPtr<ShaderIpp> ipp = makeProcess(0);
    mainPart->add(ipp.get());
    startFrame();
    const int from = spy->mark();
    renderFrame();
    EXPECT_EQ(mainPart->received().size(), 1u);
    EXPECT_TRUE(mainPart->nested().empty());
    EXPECT_EQ(spy->sequence(from), (Seq{"render null 1"}));
    endFrame();
}

// The scene again into the small target (pass 4, the process asking), then the quad over the
// kept target through the program with the level in constant 0, the program off afterwards.
TEST_F(ShaderIppTest, TheFramePassDrawsTheSceneSmallThenThroughTheProgram)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    ipp->rampRow = 0.25f;
    mainPart->add(ipp.get());
    startFrame();
    const int from = spy->mark();
    renderFrame();
    const std::string program = "pixelShader " + std::to_string(ipp->getShader());
    const std::vector<RendererSpy::Call> kept = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(kept.size(), 1u);
    spy->name(kept[0].object, "frame");
    EXPECT_EQ(spy->sequence(from, -1,
                            {RendererRequest::GET_TARGET, RendererRequest::SET_TARGET, RendererRequest::BEGIN_SCENE,
                             RendererRequest::END_SCENE, RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES,
                             RendererRequest::PIXEL_SHADER, RendererRequest::PIXEL_SHADER_CONSTANT}),
              (Seq{"render null 1", "getTarget frame", "setTarget small", "endScene", "beginScene", "render ipp 4",
                   "endScene", "beginScene", "setTexture 0 small", "setTarget frame", "setTexture 1 ramp",
                   "pixelShaderConstant 0 1", program, "draw", "pixelShader 0"}));
    EXPECT_EQ(mainPart->nested().size(), 1u);
    // Blending by the picture's alpha over the frame, the depth test off for the quad.
    const std::vector<std::pair<int, std::uint32_t>> states = spy->renderStates(from);
    const auto has = [&](int state, std::uint32_t value) {
        return std::find(states.begin(), states.end(), std::make_pair(state, value)) != states.end();
    };
    EXPECT_TRUE(has(RS_SRCBLEND, BLEND_SRCALPHA));
    EXPECT_TRUE(has(RS_DESTBLEND, BLEND_INVSRCALPHA));
    EXPECT_TRUE(has(RS_ZFUNC, CMP_ALWAYS));
    EXPECT_TRUE(has(RS_LIGHTING, 0));
    endFrame();
}

// Afterwards every stage state is at its default, depth writes are on, the depth test is
// LESSEQUAL, blending off and the defer mode 1; the camera and frustum are the frame's.
TEST_F(ShaderIppTest, TheStatesAreRestoredAfterTheProcess)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    mainPart->add(ipp.get());
    startFrame();
    const Matrix camera = renderer->getViewTransform();
    const Frustum lens = renderer->getFrustum();
    renderFrame();
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    for (int stage = 0; stage < Renderer::STAGE_COUNT; ++stage) {
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP)) << stage;
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP)) << stage;
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_ADDRESSW), uint32_t(TADDRESS_WRAP)) << stage;
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_COLOROP), uint32_t(stage == 0 ? TOP_MODULATE : TOP_DISABLE))
            << stage;
    }
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_EQ(renderer->getFrustum().getFar(), lens.getFar());
    EXPECT_EQ(renderer->getFrustum().isOrthographic(), lens.isOrthographic());
    endFrame();
}

// A main part that does not hand the pass on still cannot make the process enter itself:
// one second rendering, one quad.
TEST_F(ShaderIppTest, TheProcessNeverEntersItselfWhateverTheMainPartDoes)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    mainPart->add(new PassIgnoringPart(ipp.get()));
    startFrame();
    const int from = spy->mark();
    renderFrame();
    EXPECT_EQ(mainPart->nested().size(), 1u);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
    endFrame();
    // And again next frame.
    mainPart->forget();
    frame();
    EXPECT_EQ(mainPart->nested().size(), 1u);
}

// Level 0 reads ramp row 0: each pixel becomes the grey of its summed channels (60 gives
// 180); level 1 reads row 255, black; a level between reads its row's steps.
TEST_F(ShaderIppTest, TheLevelPicksTheRampRow)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    mainPart->addMarker(grey(60));
    mainPart->add(ipp.get());
    const struct {
        float level;
        double grey;
    } cases[] = {{0.0f, 180.0}, {1.0f, 0.0}, {99.5f / 256.0f, 100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ipp->rampRow = c.level;
        clearTarget(ipp->getTarget());
        EXPECT_TRUE(pixels::meanNear(frame(), width, all(), c.grey, c.grey, c.grey, 3));
    }
    // Sums above 1 are limited: 120 of each channel reads 255.
    mainPart->clearContents();
    mainPart->addMarker(grey(120));
    mainPart->add(ipp.get());
    ipp->rampRow = 0.0f;
    EXPECT_TRUE(pixels::meanNear(frame(), width, all(), 255.0, 255.0, 255.0, 3));
}

// A source texture handed over is kept, and the process does not draw it.
TEST_F(ShaderIppTest, ASourceTextureIsKeptAndNotDrawn)
{
    SmartPtr<ShaderIpp> ipp = makeProcess();
    SmartPtr<Texture> source = renderer->createTexture();
    source->create(16, 16, false, defaultTextureFormat);
    spy->name(source.get(), "source");
    ipp->setTexture(source.get());
    EXPECT_EQ(ipp->getTexture(), source.get());
    mainPart->add(ipp.get());
    startFrame();
    const int from = spy->mark();
    renderFrame();
    for (const std::string& step : spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}))
        EXPECT_EQ(step.find("source"), std::string::npos) << step;
    endFrame();
}
