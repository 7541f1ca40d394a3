#include "effects/RadialBlur.h"
#include "tests/support/EffectFixture.h"

#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class RadialBlurTest : public EffectFixture {
protected:
    SmartPtr<RadialBlur> makeBlur(int copies = 20)
    {
        SmartPtr<RadialBlur> blur = new RadialBlur(renderer);
        blur->init(copies);
        spy->name(blur.get(), "blur");
        return blur;
    }
    // Faders 0 to 13 with the four the blur reads.
    void setFaders(float zoom, float strength, float centreX, float centreY)
    {
        faders.fill(14, 0.0f);
        faders.set(10, zoom);
        faders.set(11, strength);
        faders.set(12, centreX);
        faders.set(13, centreY);
    }
};

} // namespace

// Copy i of c: grey f11 x 4 x (1 - i/c) / c, zoom 0.2 x f10 x i/c, the window shifted by the
// centre offset (f - 0.5) / 10 times i/c: (zoom - sx, zoom + sy) to (1 - zoom - sx, 1 - zoom + sy).
TEST_F(RadialBlurTest, EachCopyIsFainterZoomedAndShiftedTowardTheCentre)
{
    const float f10 = 0.5f, f11 = 0.6f, f12 = 0.8f, f13 = 0.3f;
    setFaders(f10, f11, f12, f13);
    SmartPtr<RadialBlur> blur = makeBlur();
    spy->captureDraws(true);
    renderer->beginScene();
    const int from = spy->mark();
    blur->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 20u);
    EXPECT_NEAR(blur->centerX, 0.03f, 1e-7f);
    EXPECT_NEAR(blur->centerY, -0.02f, 1e-7f);
    struct Case {
        int i;
        float grey, zoom, sx, sy;
    };
    const float c = 20.0f;
    for (const Case k : {Case{0, f11 * 4 / c, 0.0f, 0.0f, 0.0f},
                         Case{1, f11 * 4 * (1 - 1 / c) / c, 0.2f * f10 / c, 0.03f / c, -0.02f / c},
                         Case{19, f11 * 4 * (1 - 19 / c) / c, 0.2f * f10 * 19 / c, 0.03f * 19 / c, -0.02f * 19 / c}}) {
        SCOPED_TRACE(k.i);
        const RadialBlur::Copy copy = blur->copy(k.i, RadialBlur::readFaders());
        EXPECT_NEAR(copy.grey, k.grey, 1e-6f);
        const float u[4] = {k.zoom - k.sx, 1 - k.zoom - k.sx, 1 - k.zoom - k.sx, k.zoom - k.sx};
        const float v[4] = {k.zoom + k.sy, k.zoom + k.sy, 1 - k.zoom + k.sy, 1 - k.zoom + k.sy};
        const RendererSpy::Call& draw = draws[size_t(k.i)];
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(quadCorner(draw, n).uv.at(0).first, u[n], 1e-6f) << "corner " << n;
            EXPECT_NEAR(quadCorner(draw, n).uv.at(0).second, v[n], 1e-6f) << "corner " << n;
        }
        EXPECT_EQ(draw.vertices[0].diffuse, Color(k.grey, k.grey, k.grey, 1.0f).getARGB());
    }
    renderer->endScene();
}

// The frame is copied once and drawn back 20 times at once, at the camera, additively; the
// restore leaves world 0 at the camera and the copy bound.
TEST_F(RadialBlurTest, CopiesTheFrameAndAddsItBackAtTheCamera)
{
    setFaders(0.5f, 0.5f, 0.5f, 0.5f);
    SmartPtr<RadialBlur> blur = makeBlur();
    renderer->beginScene();
    Matrix camera;
    camera.rotationX(0.3f);
    camera.setTranslation(4.0f, 5.0f, 6.0f);
    renderer->setViewTransform(camera);
    const Frustum perspective(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 500.0f, false);
    renderer->setFrustum(perspective);

    const int from = spy->mark();
    blur->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "frame");
    Seq expected = {"getTarget frame"};
    for (int i = 0; i < 20; ++i)
        expected.insert(expected.end(), {"deferMode 0", "draw", "deferMode 1"});
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::GET_TARGET, RendererRequest::SET_TARGET,
                                       RendererRequest::DRAW_TRIANGLES, RendererRequest::DEFER_MODE,
                                       RendererRequest::BEGIN_SCENE, RendererRequest::END_SCENE}),
              expected);
    // Its own states before the first copy and after the last (the quad's mesh sets its cull
    // mode around each draw).
    using States = std::vector<std::pair<int, uint32_t>>;
    int firstDraw = from;
    while (spy->calls()[size_t(firstDraw)].kind != RendererRequest::DRAW_TRIANGLES)
        ++firstDraw;
    EXPECT_EQ(spy->renderStates(from, firstDraw),
              (States{{RS_LIGHTING, 0},
                      {RS_ALPHABLENDENABLE, 1},
                      {RS_SRCBLEND, BLEND_ONE},
                      {RS_DESTBLEND, BLEND_ONE},
                      {RS_ZWRITEENABLE, 0},
                      {RS_CULLMODE, CULL_NONE}}));
    const States all = spy->renderStates(from);
    EXPECT_EQ(States(all.end() - 2, all.end()), (States{{RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::FRUSTUM}), (Seq{"frustum", "frustum"}));
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}), (Seq{"setTexture 0 frame"}));
    EXPECT_TRUE(spy->find(RendererRequest::OBJECT_TRANSFORM, from).front().matrix.equals(camera));
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(camera));
    EXPECT_EQ(RenderTexture::getBound(0), got[0].object);
    EXPECT_EQ(spy->pendingRenderState(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(spy->pendingRenderState(RS_DESTBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
    const Frustum back = renderer->getFrustum();
    EXPECT_EQ(back.left, perspective.left);
    EXPECT_FALSE(back.orthographic);
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}

TEST_F(RadialBlurTest, DrawsOnlyInOddPasses)
{
    setFaders(0.5f, 0.5f, 0.5f, 0.5f);
    SmartPtr<RadialBlur> blur = makeBlur();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *blur, {PASS_FRAME}));
}

// Off unless fader 11 is above 1e-7; faders the array does not hold read 0 (it starts empty
// and grows only as faders are written), so a short array keeps the blur off.
TEST_F(RadialBlurTest, WithoutStrengthNothingIsCopiedOrDrawn)
{
    SmartPtr<RadialBlur> blur = makeBlur();
    struct Case {
        const char* what;
        int count;      // faders in the array (-1: the four below set in a 14-fader array)
        float strength; // fader 11
    };
    for (const Case c : {Case{"empty array", 0, 0.0f}, Case{"eleven faders", 11, 0.0f}, Case{"zero", -1, 0.0f},
                         Case{"at the threshold", -1, 1e-7f}, Case{"negative", -1, -0.5f}}) {
        SCOPED_TRACE(c.what);
        if (c.count >= 0)
            faders.fill(c.count, 0.9f);
        else
            setFaders(0.5f, c.strength, 0.5f, 0.5f);
        renderer->beginScene();
        const int from = spy->mark();
        blur->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(spy->anything(from)) << spy->sequence(from).size();
        renderer->endScene();
    }
}

// With no zoom and the centre in the middle every copy is the whole frame: the frame is added
// to itself with the weight f11 x 4 x (c + 1) / (2c), 0.525 for f11 0.25 and c 20, so 100
// becomes 152.5 (each copy rounded on its own: within c/2 levels).
TEST_F(RadialBlurTest, UnzoomedCentredCopiesAddTheFrameWithTheirSummedWeight)
{
    setFaders(0.0f, 0.25f, 0.5f, 0.5f);
    SmartPtr<RadialBlur> blur = makeBlur();
    startFrame(0xFF646464);
    blur->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    const double expected = 100.0 * (1.0 + 0.25 * 4 * 21 / 40.0);
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{4, 4, width - 4, height - 4}, expected, expected,
                                 expected, 10.0));
}
