#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "production/Layer4.h"
#include "render/Texture.h"
#include "render/TextureFormat.h"
#include "tests/support/MatrixCompare.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

constexpr int kSide = 256;

// A section that draws, in the layers' pass only, a 256 x 256 picture point-sampled over the
// whole bound target: red the column, green the row, blue a one-pixel checker.
class PatternSection : public EngineObject {
public:
    explicit PatternSection(Renderer* renderer) : renderer(renderer), screen(renderer)
    {
        texture = renderer->createTexture();
        texture->create(kSide, kSide, false, defaultTextureFormat);
        std::uint32_t* pixels = texture->getImage(0)->getPixels();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels[y * kSide + x] = expected(x, y);
        texture->finalize();
        quad.build(renderer, 1);
    }
    static std::uint32_t expected(int x, int y)
    {
        return 0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | ((x + y) % 2 ? 0xFFu : 0u);
    }
    void render(EngineObject*, int pass) override
    {
        if (pass != PASS_LAYER)
            return;
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        screen.begin();
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setTexture(0, texture.get());
        renderer->setTextureState(0, TSS_MAGFILTER, TEXF_POINT);
        renderer->setTextureState(0, TSS_MINFILTER, TEXF_POINT);
        quad.draw();
        screen.end();
    }
    void update(double) override {}

private:
    Renderer* renderer;
    SmartPtr<Texture> texture;
    ScreenQuad quad;
    ScreenPass screen;
};

bool sameFrustum(const Frustum& a, const Frustum& b)
{
    return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top && a.near == b.near &&
           a.far == b.far && a.orthographic == b.orthographic && a.useAspect == b.useAspect;
}

class Layer4Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        useFrame(kSide, kSide);
        // Flat grey 128: the doubling of the tile stage leaves the blocks as they are.
        writeJpeg("FADEGLOW", 8, 8, 0xFF808080u);
    }
    SmartPtr<Layer4> makeFade()
    {
        SmartPtr<Layer4> fade = new Layer4(mainPart.get());
        fade->init();
        spy->name(fade.get(), "layer4");
        spy->name(fade->getSceneTarget(), "scene");
        spy->name(fade->getBlockTarget(), "block");
        spy->name(fade->getGlowTexture(), "fadeglow");
        return fade;
    }
    // The frame (cleared green first) with the fade drawn over it at v.
    std::vector<std::uint32_t> fadedFrame(Layer4& fade, float v)
    {
        mainPart->add(new PatternSection(renderer));
        fade.setValue(v);
        startFrame(0xFF00FF00u);
        fade.render(nullptr, PASS_FRAME);
        return endFrame();
    }
    // Lengths of the runs of equal pixels along row y.
    static std::vector<int> runs(const std::vector<std::uint32_t>& frame, int y)
    {
        std::vector<int> lengths{1};
        for (int x = 1; x < kSide; ++x) {
            if (frame[std::size_t(y * kSide + x)] == frame[std::size_t(y * kSide + x - 1)])
                ++lengths.back();
            else
                lengths.push_back(1);
        }
        return lengths;
    }
};

} // namespace

TEST_F(Layer4Test, InitBuildsTheQuadBothTargetsAndLoadsTheTile)
{
    SmartPtr<Layer4> fade = makeFade();
    EXPECT_EQ(fade->getValue(), 0.0f);
    ASSERT_TRUE(fade->getQuad().isBuilt());
    EXPECT_EQ(fade->getQuad().getTextureSetCount(), 2);
    Mesh& mesh = *fade->getQuad().getMesh();
    EXPECT_TRUE(mesh.getMaterial(0).twoSided);
    EXPECT_EQ(mesh.getVertex(0).x, -0.5f);
    EXPECT_EQ(mesh.getVertex(2).y, -0.5f);
    for (int set = 0; set < 2; ++set) {
        EXPECT_EQ(fade->getQuad().getU(set, 1), 1.0f);
        EXPECT_EQ(fade->getQuad().getV(set, 3), 1.0f);
    }
    for (RenderTarget* target : {fade->getSceneTarget(), fade->getBlockTarget()}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getWidth(), 256);
        EXPECT_EQ(target->getHeight(), 256);
    }
    EXPECT_NE(fade->getGlowTexture(), nullptr);
}

// On from the single-precision 1e-7, the float 1e-7 itself included; setActive on its own
// switches it too.
TEST_F(Layer4Test, TheValueSwitchesItFromTheFloat1e7)
{
    SmartPtr<Layer4> fade = makeFade();
    struct Case {
        float v;
        bool on;
    };
    for (const Case c : {Case{0.0f, false}, Case{-0.5f, false}, Case{9.9e-8f, false}, Case{1e-7f, true},
                         Case{0.5f, true}, Case{1.0f, true}, Case{3.0f, true}}) {
        fade->setValue(c.v);
        EXPECT_EQ(fade->isActive(), c.on) << c.v;
        EXPECT_EQ(fade->getValue(), c.v);
    }
    fade->setActive(false);
    EXPECT_FALSE(fade->isActive());
}

// a = 0.5 - 0.5 v, h = 0.5 v, e = 256 (0.5 - max(h, 1e-7)).
TEST_F(Layer4Test, GeometryFollowsTheValue)
{
    struct Case {
        float v, a, h, e;
    };
    for (const Case c : {Case{0.0f, 0.5f, 0.0f, 256.0f * (0.5f - 1e-7f)}, Case{0.25f, 0.375f, 0.125f, 96.0f},
                         Case{0.5f, 0.25f, 0.25f, 64.0f}, Case{1.0f, 0.0f, 0.5f, 0.0f}}) {
        const Layer4::Geometry g = Layer4::geometry(c.v);
        EXPECT_FLOAT_EQ(g.reducedHalf, c.a) << c.v;
        EXPECT_FLOAT_EQ(g.crop, c.h) << c.v;
        EXPECT_FLOAT_EQ(g.tiles, c.e) << c.v;
    }
}

// Only the frame's pass, and only while on; never in its own re-render (16) nor for the glow.
TEST_F(Layer4Test, DrawsInTheFramePassOnlyWhileOn)
{
    SmartPtr<Layer4> fade = makeFade();
    fade->setValue(0.5f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fade, {PASS_FRAME}));
    for (float off : {0.0f, -1.0f}) {
        fade->setValue(off);
        renderer->beginScene();
        const int from = spy->mark();
        fade->render(nullptr, PASS_FRAME);
        EXPECT_FALSE(spy->anything(from)) << off;
        renderer->endScene();
    }
}

// Step by step: the scene in pass 16 into the scene target, the reduced copy into the block
// target, the crop over the kept target; the restore.
TEST_F(Layer4Test, TheFramePassCapturesReducesAndSpreads)
{
    SmartPtr<Layer4> fade = makeFade();
    fade->setValue(0.5f);
    renderer->beginScene();
    Matrix camera;
    camera.rotationY(0.3f);
    camera.setTranslation(1.0f, 2.0f, -7.0f);
    renderer->setViewTransform(camera);
    const Frustum perspective(-0.5f, -0.4f, 0.5f, 0.4f, 1.0f, 500.0f, false);
    renderer->setFrustum(perspective);
    spy->captureDraws(true);

    const int from = spy->mark();
    fade->render(nullptr, PASS_FRAME);
    const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
    ASSERT_EQ(got.size(), 1u);
    spy->name(got[0].object, "frame");
    EXPECT_EQ(spy->targetSequence(from),
              (Seq{"getTarget frame", "setTarget scene", "endScene", "beginScene", "render layer4 16",
                   "endScene", "beginScene", "setTarget block", "clear 3", "draw", "setTarget frame", "clear 3",
                   "draw"}));

    // The reduced copy: +-a = +-0.25 with the whole scene image; the spread: +-0.5 with the crop
    // [h, 1 - h] in set 0 and the mirrored tiles +-e in set 1.
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    for (const RendererSpy::DrawnVertex& v : draws[0].vertices) {
        EXPECT_EQ(std::fabs(v.x), 0.25f);
        EXPECT_EQ(std::fabs(v.y), 0.25f);
        EXPECT_EQ(v.uv[0].first, v.x > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(v.uv[0].second, v.y > 0 ? 0.0f : 1.0f);
    }
    for (int k = 0; k < 4; ++k) {
        const RendererSpy::DrawnVertex& v = quadCorner(draws[1], k);
        EXPECT_EQ(v.uv[0].first, v.x > 0 ? 0.75f : 0.25f) << k;
        EXPECT_EQ(v.uv[0].second, v.y > 0 ? 0.25f : 0.75f) << k;
        EXPECT_EQ(v.uv[1].first, v.x > 0 ? -64.0f : 64.0f) << k;
        EXPECT_EQ(v.uv[1].second, v.y > 0 ? 64.0f : -64.0f) << k;
    }

    // The quad sits at the camera under the screen projection; the tile stage doubles.
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_FALSE(worlds.empty());
    EXPECT_TRUE(sameMatrix(worlds.back().matrix, camera, 0.0f));
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}),
              (Seq{"render layer4 16", "setTexture 0 scene", "setTexture 0 block", "setTexture 1 fadeglow", "setTexture 1 null"}));

    // The restore: the frustum back, depth writes on, linear filters on stage 0, stage 1 off;
    // world 0, stage 0's texture and stage 1's addressing stay.
    EXPECT_TRUE(sameFrustum(renderer->getFrustum(), perspective));
    EXPECT_EQ(spy->pendingRenderState(RS_ZWRITEENABLE), 1u);
    for (TextureStageState s : {TSS_MAGFILTER, TSS_MINFILTER, TSS_MIPFILTER})
        EXPECT_EQ(spy->pendingTextureState(0, s), std::uint32_t(TEXF_LINEAR)) << s;
    EXPECT_EQ(spy->pendingTextureState(1, TSS_COLOROP), std::uint32_t(TOP_DISABLE));
    for (TextureStageState s : {TSS_ADDRESSU, TSS_ADDRESSV, TSS_ADDRESSW})
        EXPECT_EQ(spy->pendingTextureState(1, s), std::uint32_t(TADDRESS_WRAP)) << s;
    EXPECT_TRUE(sameMatrix(renderer->getObjectTransform(0), camera, 0.0f));
    renderer->endScene();
}

// The three steps each map 256 texels onto 256 pixels under the projection's slight overscan,
// so a copy may repeat a column or row now and then; the checks allow for that.

// Just above 1e-7 the frame is the scene at full resolution: every pixel (nearly) its own
// block, the one-pixel checker intact.
TEST_F(Layer4Test, AtTheSmallestValueTheCopyHasFullResolution)
{
    SmartPtr<Layer4> fade = makeFade();
    const std::vector<std::uint32_t> frame = fadedFrame(*fade, 1e-6f);
    int misplaced = 0, checkerBroken = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t p = frame[std::size_t(y * kSide + x)];
            misplaced += std::abs(int((p >> 16) & 0xFF) - x) > 2 || std::abs(int((p >> 8) & 0xFF) - y) > 2 ? 1 : 0;
            if (x > 0)
                checkerBroken += (p & 0xFF) == (frame[std::size_t(y * kSide + x - 1)] & 0xFF) ? 1 : 0;
        }
    EXPECT_EQ(misplaced, 0);
    EXPECT_LT(checkerBroken, kSide * kSide / 50);
    for (int y : {3, 128, 250})
        EXPECT_GE(runs(frame, y).size(), 250u) << y;
}

// At 0.5 the copy has half the resolution: 128 uniform blocks two pixels wide, across and
// down, in the scene's order.
TEST_F(Layer4Test, AtOneHalfTheBlocksAreTwoPixelsWide)
{
    SmartPtr<Layer4> fade = makeFade();
    const std::vector<std::uint32_t> frame = fadedFrame(*fade, 0.5f);
    std::vector<std::uint32_t> turned(frame.size());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            turned[std::size_t(x * kSide + y)] = frame[std::size_t(y * kSide + x)];
    for (const std::vector<std::uint32_t>* picture : std::initializer_list<const std::vector<std::uint32_t>*>{&frame, &turned}) {
        for (int line : {1, 100, 201}) {
            const std::vector<int> lengths = runs(*picture, line);
            int pairs = 0;
            for (int length : lengths) {
                pairs += length == 2 ? 1 : 0;
                EXPECT_LE(length, 5) << line;
            }
            EXPECT_GE(lengths.size(), 124u) << line;
            EXPECT_LE(lengths.size(), 129u) << line;
            EXPECT_GE(pairs, 120) << line;
        }
    }
    // Red rises across, green down, as in the scene.
    const int midRow = 128 * kSide;
    EXPECT_LT((frame[std::size_t(midRow + 10)] >> 16) & 0xFF, (frame[std::size_t(midRow + 240)] >> 16) & 0xFF);
    EXPECT_LT((frame[std::size_t(10 * kSide + 128)] >> 8) & 0xFF, (frame[std::size_t(240 * kSide + 128)] >> 8) & 0xFF);
}

// At 1 the reduced copy has no area: the frame is the clear colour.
TEST_F(Layer4Test, AtOneOnlyTheClearColorIsLeft)
{
    SmartPtr<Layer4> fade = makeFade();
    const std::vector<std::uint32_t> frame = fadedFrame(*fade, 1.0f);
    EXPECT_TRUE(pixels::darkOutside(frame, kSide, kSide, pixels::Rect{0, 0, 0, 0}));
}
