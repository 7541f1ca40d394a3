#include "effects/GlowMotionBlur.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

const Color kA(0.2f, 0.4f, 0.6f, 1.0f);
const Color kB(0.8f, 0.1f, 0.3f, 1.0f);

class GlowMotionBlurTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        useFrame(64, 64);
    }
    // The blur on 64 x 64 targets of the test's, which the test fills.
    SmartPtr<GlowMotionBlur> makeBlur()
    {
        feedback = renderer->createRenderTarget();
        feedback->create(64, 64);
        copy = renderer->createRenderTarget();
        copy->create(64, 64);
        SmartPtr<GlowMotionBlur> blur = new GlowMotionBlur(renderer);
        blur->setTargets(feedback, copy);
        blur->init(10, 0.15f);
        spy->name(blur.get(), "blur");
        spy->name(feedback.get(), "feedback");
        spy->name(copy.get(), "copy");
        return blur;
    }
    // A rectangle of a colour drawn into a target over what it holds.
    void drawInto(RenderTarget* target, float x0, float y0, float x1, float y1, const Color& color)
    {
        FakeMainPart::Marker m;
        m.color = color;
        m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
        renderer->beginScene();
        SmartPtr<RenderTarget> kept = renderer->getTarget();
        renderer->setTarget(target);
        mainPart->drawMarker(m);
        renderer->setTarget(kept.get());
        renderer->endScene();
    }
    std::vector<uint32_t> contents(RenderTarget* target)
    {
        SmartPtr<Image> image = target->getImage(0);
        return std::vector<uint32_t>(image->getPixels(), image->getPixels() + image->getWidth() * image->getHeight());
    }
    // The frame with the blur drawn over a black screen.
    std::vector<uint32_t> frame(GlowMotionBlur& blur)
    {
        startFrame();
        blur.render(nullptr, PASS_FRAME);
        return endFrame();
    }
    static ::testing::AssertionResult filledWith(const std::vector<uint32_t>& picture, int w, const Color& c,
                                                 double tolerance = 3.0)
    {
        return pixels::meanNear(picture, w, pixels::Rect{4, 4, w - 4, w - 4}, c.r * 255.0, c.g * 255.0, c.b * 255.0,
                                tolerance);
    }

    SmartPtr<RenderTarget> feedback;
    SmartPtr<RenderTarget> copy;
};

} // namespace

TEST_F(GlowMotionBlurTest, InitMakesTwoClearedTargetsOnlyWhenNoneWereHandedOver)
{
    SmartPtr<GlowMotionBlur> blur = new GlowMotionBlur(renderer);
    EXPECT_EQ(blur->bias, 0.0f) << "a defined bias before the owner's first write";
    blur->bias = 0.3f;
    int from = spy->mark();
    blur->init(10, 0.15f);
    spy->name(blur->getFeedbackTarget(), "feedback");
    spy->name(blur->getCopyTarget(), "copy");
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "kept");
    EXPECT_EQ(spy->sequence(from, -1,
                            {RendererRequest::CREATE, RendererRequest::GET_TARGET, RendererRequest::SET_TARGET,
                             RendererRequest::CLEAR}),
              (Seq{"create vertexBuffer #1", "create indexBuffer #2", "create renderTarget feedback",
                   "create renderTarget copy", "getTarget kept", "setTarget feedback", "clear 3", "setTarget copy",
                   "clear 3", "setTarget kept"}));
    EXPECT_EQ(blur->getFeedbackTarget()->getWidth(), 512);
    EXPECT_EQ(blur->getCopyTarget()->getHeight(), 512);
    EXPECT_EQ(blur->halfSamples, 2);
    EXPECT_NEAR(blur->shift, 0.05f, 1e-7f);
    EXPECT_EQ(blur->alpha, 0.2f);
    EXPECT_EQ(blur->rotation, 0.0f);
    EXPECT_EQ(blur->zoom, 1.0f);
    EXPECT_EQ(blur->bias, 0.3f) << "init leaves the owner's bias";

    // The owner's targets (the remix hands over its own) are neither made nor cleared.
    SmartPtr<GlowMotionBlur> handed = makeBlur();
    from = spy->mark();
    handed->init(10, 0.15f);
    EXPECT_EQ(spy->count(RendererRequest::SET_TARGET, from), 0);
    EXPECT_EQ(spy->count(RendererRequest::CLEAR, from), 0);
    EXPECT_EQ(handed->getFeedbackTarget(), feedback.get());
}

TEST_F(GlowMotionBlurTest, DrawsOnlyInOddPassesAndAsksForNoSceneOfItsOwn)
{
    SmartPtr<GlowMotionBlur> blur = makeBlur();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *blur, {PASS_FRAME}));
    EXPECT_TRUE(mainPart->received().empty());
}

// Fade and mix into the feedback, show it, copy it turned, copy that back; then the restore.
TEST_F(GlowMotionBlurTest, FramePassOrderOfTargetsAndTextures)
{
    SmartPtr<GlowMotionBlur> blur = makeBlur();
    renderer->beginScene();
    Matrix camera;
    camera.setTranslation(3.0f, 4.0f, 5.0f);
    renderer->setViewTransform(camera);
    const int from = spy->mark();
    blur->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "frame");
    EXPECT_EQ(spy->sequence(from, -1,
                            {RendererRequest::SET_TARGET, RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES}),
              (Seq{"setTarget feedback", "draw", "setTexture 0 copy", "draw", "setTarget frame", "setTexture 0 feedback",
                   "draw", "setTarget copy", "setTexture 0 feedback", "draw", "setTarget feedback", "setTexture 0 copy",
                   "draw", "setTarget frame"}));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
    EXPECT_TRUE(spy->find(RendererRequest::VIEW_TRANSFORM, from).back().matrix.equals(camera));
    renderer->endScene();
}

// With the fade factor c = alpha + bias the shown picture is c x feedback + (1 - c) x copy:
// c = 1 keeps the feedback and adds nothing, c = 0 shows the copy of the previous frame.
TEST_F(GlowMotionBlurTest, FadeFactorMixesFeedbackAndCopy)
{
    const struct {
        float alpha, bias;
    } table[] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.1f, 0.15f}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.alpha + row.bias);
        SmartPtr<GlowMotionBlur> blur = makeBlur();
        blur->alpha = row.alpha;
        blur->bias = row.bias;
        clearTarget(feedback.get(), kA);
        clearTarget(copy.get(), kB);
        const std::vector<uint32_t> shown = frame(*blur);
        const float c = float(int(blur->fadeFactor() * 255.0f)) / 255.0f;
        const float d = float(int((1.0f - blur->fadeFactor()) * 255.0f)) / 255.0f;
        const Color mixed(c * kA.r + d * kB.r, c * kA.g + d * kB.g, c * kA.b + d * kB.b, 1.0f);
        EXPECT_TRUE(filledWith(shown, width, mixed));
        // What was shown is the feedback of the next frame.
        EXPECT_TRUE(filledWith(contents(feedback.get()), 64, mixed));
    }
}

// The copy step reads the feedback at the turned and zoomed coordinates: copy pixel (u, v)
// shows feedback (u', v') = rotatedCorner(u, v), black where that falls outside the image.
TEST_F(GlowMotionBlurTest, CopyIsTheFeedbackTurnedAndZoomedAboutTheCentre)
{
    // Rotation 90: (u, v) reads (v, 1 - u), so the marker moves from the top left to the top right.
    const GlowMotionBlur::Corner c = GlowMotionBlur::rotatedCorner(90.0f, 1.0f, 0.85f, 0.2f);
    EXPECT_NEAR(c.u, 0.2f, 1e-4f);
    EXPECT_NEAR(c.v, 0.15f, 1e-4f);
    EXPECT_NEAR(GlowMotionBlur::rotatedCorner(0.0f, 0.5f, 1.0f, 0.0f).u, 0.75f, 1e-6f);

    const float mx0 = 0.3f, my0 = 0.25f, mx1 = 0.6f, my1 = 0.45f;
    const Color marker(1.0f, 0.8f, 0.2f, 1.0f);
    const struct {
        float rotation, zoom;
    } table[] = {{0.0f, 1.0f}, {90.0f, 1.0f}, {0.0f, 0.5f}, {30.0f, 1.4f}};
    for (const auto& row : table) {
        SCOPED_TRACE("rotation " + std::to_string(row.rotation) + " zoom " + std::to_string(row.zoom));
        SmartPtr<GlowMotionBlur> blur = makeBlur();
        blur->alpha = 1.0f;
        blur->rotation = row.rotation;
        blur->zoom = row.zoom;
        clearTarget(feedback.get());
        clearTarget(copy.get());
        drawInto(feedback.get(), mx0, my0, mx1, my1, marker);
        frame(*blur);
        // Pixels well inside the marker's image read its colour, those well outside black (a
        // margin of four texels covers the half-texel steps of the draws).
        const auto check = [&](const std::vector<uint32_t>& image, const char* what) {
            SCOPED_TRACE(what);
            int inside = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const float u = (float(x) + 0.5f) / 64.0f, v = (float(y) + 0.5f) / 64.0f;
                    const GlowMotionBlur::Corner s = GlowMotionBlur::rotatedCorner(row.rotation, row.zoom, u, v);
                    const float m = 0.0625f;
                    const uint32_t p = image[size_t(y * 64 + x)];
                    if (s.u > mx0 + m && s.u < mx1 - m && s.v > my0 + m && s.v < my1 - m) {
                        ASSERT_NEAR(int((p >> 16) & 255), 255, 3) << x << "," << y;
                        ASSERT_NEAR(int(p & 255), 51, 3) << x << "," << y;
                        ++inside;
                    } else if (s.u < mx0 - m || s.u > mx1 + m || s.v < my0 - m || s.v > my1 + m) {
                        ASSERT_EQ(p & 0xFFFFFFu, 0u) << x << "," << y;
                    }
                }
            EXPECT_GT(inside, 20);
        };
        check(contents(copy.get()), "the copy");
        // The copy goes back into the feedback for the next frame.
        check(contents(feedback.get()), "the feedback");
    }
}
