#include "effects/Glow.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class GlowTest : public EffectFixture {
protected:
    SmartPtr<Glow> makeGlow()
    {
        SmartPtr<Glow> glow = new Glow(renderer);
        glow->init(10, 0.05f);
        nameGlow(*glow);
        return glow;
    }
    void nameGlow(Glow& glow)
    {
        spy->name(&glow, "glow");
        spy->name(glow.getHorizontalTarget(), "horizontal");
        spy->name(glow.getVerticalTarget(), "vertical");
        spy->name(glow.getSourceTarget(), "source");
    }

    // A picture of the frame: black, then what the main part draws for pass 1.
    std::vector<uint32_t> frame()
    {
        startFrame();
        renderFrame();
        return endFrame();
    }
};

const float kShift = 0.05f / 3.0f;

} // namespace

TEST_F(GlowTest, InitMakesThreeSmallTargetsOnceAndItsSettings)
{
    SmartPtr<Glow> glow = new Glow(renderer);
    int from = spy->mark();
    glow->init(99, 0.05f);
    // The first argument is not read.
    EXPECT_EQ(glow->halfSamples, 2);
    EXPECT_NEAR(glow->shift, 0.0166667f, 1e-7f);
    EXPECT_EQ(glow->alpha, 0.2f);
    nameGlow(*glow);
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::CREATE, RendererRequest::GET_TARGET}),
              (Seq{"create vertexBuffer #1", "create indexBuffer #2", "create renderTarget horizontal",
                   "create renderTarget vertical", "create renderTarget source"}));
    for (RenderTarget* target : {glow->getHorizontalTarget(), glow->getVerticalTarget(), glow->getSourceTarget()}) {
        EXPECT_EQ(target->getWidth(), 128);
        EXPECT_EQ(target->getHeight(), 128);
    }
    EXPECT_EQ(glow->getQuad().getTextureSetCount(), 4);

    // Again: the settings and the quad anew, the same targets.
    glow->halfSamples = 5;
    glow->alpha = 0.7f;
    RenderTarget* source = glow->getSourceTarget();
    from = spy->mark();
    glow->init(10, 0.3f);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 2); // the quad's two buffers only
    EXPECT_EQ(glow->getSourceTarget(), source);
    EXPECT_EQ(glow->halfSamples, 2);
    EXPECT_NEAR(glow->shift, 0.1f, 1e-7f);
    EXPECT_EQ(glow->alpha, 0.2f);
}

TEST_F(GlowTest, TargetsHandedOverBeforeInitAreKeptAndOnlyTheMissingOneIsMade)
{
    SmartPtr<RenderTarget> horizontal = renderer->createRenderTarget();
    horizontal->create(256, 256);
    SmartPtr<RenderTarget> source = renderer->createRenderTarget();
    source->create(256, 256);
    SmartPtr<Glow> glow = new Glow(renderer);
    glow->setTargets(horizontal, SmartPtr<RenderTarget>(), source);
    const int from = spy->mark();
    glow->init(10, 0.05f);
    EXPECT_EQ(glow->getHorizontalTarget(), horizontal.get());
    EXPECT_EQ(glow->getSourceTarget(), source.get());
    ASSERT_NE(glow->getVerticalTarget(), nullptr);
    EXPECT_EQ(glow->getVerticalTarget()->getWidth(), 128);
    const std::vector<RendererSpy::Call> made = spy->find(RendererRequest::CREATE, from);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].object, glow->getVerticalTarget());
}

// The frame's pass: capture the pass-4 scene into the source between two scene restarts, blur
// horizontally (one draw) and vertically (four), add onto the kept target, then restore.
TEST_F(GlowTest, FramePassCapturesBlursAndAddsInThisOrder)
{
    SmartPtr<Glow> glow = makeGlow();
    mainPart->add(glow.get());
    renderer->beginScene();
    Matrix camera;
    camera.rotationY(0.4f);
    camera.setTranslation(1.0f, 2.0f, -3.0f);
    renderer->setViewTransform(camera);
    Frustum perspective(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 500.0f, false);
    renderer->setFrustum(perspective);

    const int from = spy->mark();
    renderFrame();
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "frame");
    EXPECT_EQ(spy->targetSequence(from),
              (Seq{"render null 1", "getTarget frame", "setTarget source", "endScene", "beginScene",
                   "render glow 4", "endScene", "beginScene", "setTarget horizontal", "clear 3", "draw",
                   "setTarget vertical", "clear 3", "draw", "draw", "draw", "draw", "setTarget frame", "draw"}));
    ASSERT_EQ(mainPart->nested().size(), 1u);
    EXPECT_EQ(mainPart->nested()[0].requester, glow.get());
    EXPECT_EQ(mainPart->nested()[0].pass, int(PASS_GLOW));

    // Between the second restart and the first blur draw: the screen projection, the
    // additive states, and the source on four summing stages.
    const std::vector<RendererSpy::Call> all = spy->between(from);
    int restart = -1, firstDraw = -1, lastDraw = -1;
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[size_t(i)].kind == RendererRequest::BEGIN_SCENE && !all[size_t(i)].isNote)
            restart = from + i;
        if (all[size_t(i)].kind == RendererRequest::DRAW_TRIANGLES && !all[size_t(i)].isNote) {
            lastDraw = from + i;
            if (firstDraw < 0)
                firstDraw = from + i;
        }
    }
    EXPECT_EQ(spy->renderStates(restart, firstDraw),
              (std::vector<std::pair<int, uint32_t>>{{RS_LIGHTING, 0},
                                                     {RS_ALPHABLENDENABLE, 1},
                                                     {RS_SRCBLEND, BLEND_ONE},
                                                     {RS_DESTBLEND, BLEND_ONE},
                                                     {RS_ZWRITEENABLE, 0},
                                                     {RS_ZFUNC, CMP_ALWAYS},
                                                     {RS_CULLMODE, CULL_NONE}}));
    Seq stages;
    for (int s = 0; s < 4; ++s) {
        const std::string k = std::to_string(s);
        for (const std::string& line : {"setTexture " + k + " source", "textureState " + k + " COLOROP=17",
                                        "textureState " + k + " COLORARG1=0", "textureState " + k + " COLORARG2=3",
                                        "textureState " + k + " ALPHAOP=1", "textureState " + k + " ALPHAARG1=0",
                                        "textureState " + k + " ADDRESSU=3", "textureState " + k + " ADDRESSV=3"})
            stages.push_back(line);
    }
    EXPECT_EQ(spy->sequence(restart, firstDraw, {RendererRequest::SET_TEXTURE, RendererRequest::TEXTURE_STATE}),
              stages);
    EXPECT_EQ(spy->sequence(restart, firstDraw,
                            {RendererRequest::OBJECT_TRANSFORM, RendererRequest::VIEW_TRANSFORM,
                             RendererRequest::FRUSTUM, RendererRequest::DEFER_MODE}),
              (Seq{"world 0", "view", "frustum", "deferMode 0"}));

    // The composite: the vertical blur on stage 0, the kept target, default stage states.
    EXPECT_EQ(spy->sequence(firstDraw + 1, lastDraw,
                            {RendererRequest::SET_TEXTURE, RendererRequest::RESET_TEXTURE_STATES})
                  .back(),
              "resetTextureStates");
    // After the last draw: the mesh's own cull restore, then the glow's.
    EXPECT_EQ(spy->sequence(lastDraw + 1),
              (Seq{"renderState CULLMODE=2", "textureState 0 ADDRESSU=0", "textureState 0 ADDRESSV=0", "frustum",
                   "renderState ZWRITEENABLE=1", "renderState ZFUNC=3", "renderState ALPHABLENDENABLE=0",
                   "deferMode 1", "view"}));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    EXPECT_TRUE(spy->find(RendererRequest::VIEW_TRANSFORM, from).back().matrix.equals(camera));
    const Frustum back = spy->find(RendererRequest::FRUSTUM, from).back().frustum;
    EXPECT_EQ(back.left, perspective.left);
    EXPECT_EQ(back.far, perspective.far);
    EXPECT_FALSE(back.orthographic);
    // Left as the glow set them: world 0 identity, the blur on stage 0.
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(Matrix()));
    EXPECT_EQ(RenderTexture::getBound(0), glow->getVerticalTarget());
    renderer->endScene();
}

TEST_F(GlowTest, ScreenFrustumIsOrthographicMinusOneToOneNearOneFarThousandWithoutAspect)
{
    SmartPtr<Glow> glow = makeGlow();
    renderer->beginScene();
    const int from = spy->mark();
    glow->render(nullptr, PASS_FRAME);
    const Frustum f = spy->find(RendererRequest::FRUSTUM, from).front().frustum;
    EXPECT_EQ(f.left, -1.0f);
    EXPECT_EQ(f.bottom, -1.0f);
    EXPECT_EQ(f.right, 1.0f);
    EXPECT_EQ(f.top, 1.0f);
    EXPECT_EQ(f.near, 1.0f);
    EXPECT_EQ(f.far, 1000.0f);
    EXPECT_TRUE(f.orthographic);
    EXPECT_FALSE(f.useAspect);
    renderer->endScene();
}

TEST_F(GlowTest, DrawsOnlyInTheFramesPassSoItsOwnRequestDoesNotRecurse)
{
    SmartPtr<Glow> glow = makeGlow();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *glow, {PASS_FRAME}));
}

// With n = 2 the horizontal draw's sets sample at u + shift, u + shift/2, u, u - shift/2; in
// vertical draw i the sets up to i are vertical, the later ones keep their horizontal windows.
TEST_F(GlowTest, SampleWindowsOfEveryBlurDraw)
{
    SmartPtr<Glow> glow = makeGlow();
    spy->captureDraws(true);
    renderer->beginScene();
    const int from = spy->mark();
    glow->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 6u);
    const float along[4] = {kShift, kShift / 2, 0.0f, -kShift / 2}; // the sample's displacement
    const auto expectWindow = [&](const RendererSpy::Call& draw, int set, float du, float dv, const std::string& what) {
        SCOPED_TRACE(what + " set " + std::to_string(set));
        const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(quadCorner(draw, k).uv.size(), 4u);
            EXPECT_NEAR(quadCorner(draw, k).uv[size_t(set)].first, u[k] + du, 1e-6f) << "corner " << k;
            EXPECT_NEAR(quadCorner(draw, k).uv[size_t(set)].second, v[k] + dv, 1e-6f) << "corner " << k;
        }
    };
    for (int set = 0; set < 4; ++set)
        expectWindow(draws[0], set, along[set], 0.0f, "horizontal");
    for (int i = 0; i < 4; ++i)
        for (int set = 0; set < 4; ++set)
            expectWindow(draws[size_t(1 + i)], set, set <= i ? 0.0f : along[set], set <= i ? along[set] : 0.0f,
                         "vertical draw " + std::to_string(i));
    // The blur draws weigh every sample by alpha; the composite adds the blur as it is.
    EXPECT_EQ(draws[0].vertices[0].diffuse, Color(0.0f, 0.0f, 0.0f, 0.2f).getARGB());
    EXPECT_EQ(draws[5].vertices[0].diffuse, 0xFFFFFFFFu);
    expectWindow(draws[5], 0, 0.0f, 0.0f, "composite");
    renderer->endScene();
}

// A white square drawn only for the glow sources: the glow saturates its middle and spreads a
// few source texels beyond it; the frame stays black further out. The frame is as large as the
// source, so a frame pixel is a source texel.
TEST_F(GlowTest, SourceSquareGlowsOverABlackFrame)
{
    useFrame(128, 128);
    SmartPtr<Glow> glow = makeGlow();
    clearTarget(glow->getSourceTarget());
    FakeMainPart::Marker square;
    square.passes = PASS_GLOW;
    square.x0 = square.y0 = 0.375f;
    square.x1 = square.y1 = 0.625f;
    mainPart->addMarker(square);
    mainPart->add(glow.get());
    const std::vector<uint32_t> picture = frame();
    const pixels::Rect rect = pixels::fromFractions(0.375f, 0.375f, 0.625f, 0.625f, width, height);
    EXPECT_TRUE(pixels::meanNear(picture, width, rect.grown(-8), 255, 255, 255, 0.5));
    for (const pixels::Rect& side : {pixels::Rect{rect.x0 - 2, rect.y0, rect.x0 - 1, rect.y1},
                                     pixels::Rect{rect.x0, rect.y0 - 2, rect.x1, rect.y0 - 1},
                                     pixels::Rect{rect.x1 + 1, rect.y0, rect.x1 + 2, rect.y1},
                                     pixels::Rect{rect.x0, rect.y1 + 1, rect.x1, rect.y1 + 2}})
        EXPECT_GT(pixels::brightest(picture, width, side), 20);
    // Samples reach 2.13 texels one way and 1.07 the other, twice over, and each of the three
    // full-screen draws reads at texel corners (pixel centres at integer positions), moving the
    // picture half a texel right and down: at most 4 texels on the left and top, 5 on the right
    // and bottom, and black beyond.
    const pixels::Rect reach{rect.x0 - 4, rect.y0 - 4, rect.x1 + 5, rect.y1 + 5};
    EXPECT_TRUE(pixels::darkOutside(picture, width, height, reach));
    EXPECT_GT(pixels::brightest(picture, width, pixels::Rect{rect.x1 + 4, rect.y0, rect.x1 + 5, rect.y1}), 0);
}

TEST_F(GlowTest, AlphaZeroAddsNothing)
{
    useFrame(128, 128);
    SmartPtr<Glow> glow = makeGlow();
    FakeMainPart::Marker square;
    square.passes = PASS_FRAME | PASS_GLOW;
    square.color = Color(0.4f, 0.6f, 0.2f, 1.0f);
    square.x0 = 0.2f, square.y0 = 0.3f, square.x1 = 0.7f, square.y1 = 0.6f;
    mainPart->addMarker(square);
    const std::vector<uint32_t> without = frame();
    glow->setAlpha(0.0f);
    mainPart->add(glow.get());
    EXPECT_TRUE(pixels::same(frame(), without, width));
}

// A blended quad waiting in the deferred list when the glow starts is drawn into the glow's
// source: the frame shows it only blurred, exactly as if it had been drawn for pass 4.
TEST_F(GlowTest, BlendedQuadPendingWhenTheGlowStartsShowsOnlyBlurred)
{
    useFrame(128, 128);
    SmartPtr<Glow> glow = makeGlow();
    FakeMainPart::Marker square;
    square.x0 = square.y0 = 0.375f;
    square.x1 = square.y1 = 0.625f;
    square.color = Color(0.5f, 0.5f, 0.5f, 1.0f);

    clearTarget(glow->getSourceTarget());
    square.passes = PASS_GLOW;
    mainPart->addMarker(square);
    mainPart->add(glow.get());
    const std::vector<uint32_t> glowOnly = frame();

    clearTarget(glow->getSourceTarget());
    mainPart->clearContents();
    square.passes = PASS_FRAME;
    square.additive = true;
    mainPart->addMarker(square);
    mainPart->add(glow.get());
    const std::vector<uint32_t> pending = frame();
    EXPECT_TRUE(pixels::same(pending, glowOnly, width, 1));
    // Not the sharp square: its middle reads the blur (2.56 x 0.5 saturates), its edge less.
    const pixels::Rect rect = pixels::fromFractions(0.375f, 0.375f, 0.625f, 0.625f, width, height);
    EXPECT_LT(pixels::brightest(pending, width, pixels::Rect{rect.x0, rect.y0, rect.x0 + 1, rect.y0 + 1}), 128);
}
