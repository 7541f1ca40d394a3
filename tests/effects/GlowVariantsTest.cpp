#include "effects/Glow2.h"
#include "effects/GlowRadial.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// The colour byte a float channel becomes (truncated), as a fraction.
float asByte(float c) { return float(int(c * 255.0f)) / 255.0f; }

class GlowVariantsTest : public EffectFixture {
protected:
    template <class G>
    void nameGlow(G& glow)
    {
        spy->name(&glow, "glow");
        spy->name(glow.getHorizontalTarget(), "horizontal");
        spy->name(glow.getVerticalTarget(), "vertical");
        spy->name(glow.getSourceTarget(), "source");
    }
    // The frame's pass, named: what getTarget handed out becomes "frame".
    int renderNamed()
    {
        const int from = spy->mark();
        renderFrame();
        const std::vector<RendererSpy::Call> got = spy->find(RendererRequest::GET_TARGET, from);
        if (!got.empty())
            spy->name(got[0].object, "frame");
        return from;
    }
    // A picture of the frame: black, then what the main part draws for pass 1.
    std::vector<uint32_t> frame()
    {
        startFrame();
        renderFrame();
        return endFrame();
    }
    // A glow source: a rectangle drawn white (or in a colour) only in the glow pass.
    void sourceRect(float x0, float y0, float x1, float y1, const Color& color = Color(1.0f, 1.0f, 1.0f, 1.0f))
    {
        FakeMainPart::Marker m;
        m.passes = PASS_GLOW;
        m.color = color;
        m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
        mainPart->addMarker(m);
    }
    // Every full-screen draw reads at texel corners, averaging each texel with its neighbour to
    // the right and below: after six draws of the radial glow an edge has spread up to six texels
    // that way (the sixth at 1/64 of its level), none the other way.
    static pixels::Rect reach(const pixels::Rect& r) { return pixels::Rect{r.x0, r.y0, r.x1 + 6, r.y1 + 6}; }
    SmartPtr<RenderTarget> target(int w, int h)
    {
        SmartPtr<RenderTarget> t = renderer->createRenderTarget();
        t->create(w, h);
        return t;
    }
};

} // namespace

// ----------------------------------------------------------------------------------------------
// Glow2

TEST_F(GlowVariantsTest, Glow2WeightsRiseToTheMiddleSampleAndFallAgain)
{
    const struct {
        int i;
        float weight;
    } table[] = {{0, 0.05f}, {5, 0.0853553f}, {10, 0.1f}, {15, 0.0853553f}, {19, 0.0578217f}};
    for (const auto& row : table)
        EXPECT_NEAR(Glow2::sampleWeight(row.i, 10), row.weight, 1e-6f) << "sample " << row.i;
    float sum = 0.0f;
    for (int i = 0; i < 20; ++i)
        sum += Glow2::sampleWeight(i, 10);
    EXPECT_NEAR(sum, 1.635f, 5e-4f);
}

TEST_F(GlowVariantsTest, Glow2InitTakesCountAndSpreadAsTheyAreAndLeavesAlphaToTheOwner)
{
    SmartPtr<Glow2> glow = new Glow2(renderer);
    // Set by the constructor: a render before the owner's first write still blurs.
    EXPECT_EQ(glow->alpha, 0.2f);
    glow->alpha = 0.7f;
    glow->init(10, 0.05f);
    EXPECT_EQ(glow->halfSamples, 10);
    EXPECT_EQ(glow->shift, 0.05f);
    EXPECT_EQ(glow->alpha, 0.7f);
    EXPECT_EQ(glow->getQuad().getTextureSetCount(), 1);
    for (RenderTarget* t : {glow->getHorizontalTarget(), glow->getVerticalTarget(), glow->getSourceTarget()})
        EXPECT_EQ(t->getWidth(), 128);
}

// 2n horizontal draws, 2n vertical, one composite: 41 for n = 10, all refreshing one display.
TEST_F(GlowVariantsTest, Glow2DrawsOncePerSampleAndRefreshesItsQuad)
{
    SmartPtr<Glow2> glow = new Glow2(renderer);
    glow->init(10, 0.05f);
    nameGlow(*glow);
    mainPart->add(glow.get());
    spy->captureDraws(true);
    renderer->beginScene();
    const int from = renderNamed();
    Seq expected{"render null 1", "getTarget frame", "setTarget source", "endScene", "beginScene", "render glow 4",
                 "endScene", "beginScene", "setTarget horizontal", "clear 3"};
    expected.insert(expected.end(), 20, "draw");
    expected.insert(expected.end(), {"setTarget vertical", "clear 3"});
    expected.insert(expected.end(), 20, "draw");
    expected.insert(expected.end(), {"setTarget frame", "draw"});
    EXPECT_EQ(spy->targetSequence(from), expected);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0) << "the display is refreshed, never rebuilt";
    EXPECT_EQ(spy->count(RendererRequest::RESET_TEXTURE_STATES, from), 0);

    // The horizontal draws read the source, the vertical ones the horizontal blur, the
    // composite the vertical; the source reads black beyond its border.
    Seq bound;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::SET_TEXTURE, from))
        bound.push_back(spy->describe(c));
    EXPECT_EQ(bound, (Seq{"setTexture 0 source", "setTexture 0 horizontal", "setTexture 0 vertical"}));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));

    // Sample i: the window shifted by (i - n) x shift / n, the grey w_i x alpha.
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 41u);
    for (int i : {0, 7, 10, 19}) {
        SCOPED_TRACE(i);
        const float offset = float(i - 10) * 0.05f / 10.0f;
        const uint32_t grey = uint32_t(Glow2::sampleWeight(i, 10) * 0.2f * 255.0f);
        const RendererSpy::Call& h = draws[size_t(i)];
        const RendererSpy::Call& v = draws[size_t(20 + i)];
        EXPECT_NEAR(quadCorner(h, 0).uv[0].first, -offset, 1e-6f);
        EXPECT_NEAR(quadCorner(h, 2).uv[0].first, 1.0f - offset, 1e-6f);
        EXPECT_NEAR(quadCorner(h, 2).uv[0].second, 1.0f, 1e-6f);
        EXPECT_NEAR(quadCorner(v, 0).uv[0].second, -offset, 1e-6f);
        EXPECT_NEAR(quadCorner(v, 2).uv[0].first, 1.0f, 1e-6f);
        EXPECT_EQ(h.vertices[0].diffuse, 0xFF000000u | grey << 16 | grey << 8 | grey);
        EXPECT_EQ(v.vertices[0].diffuse, h.vertices[0].diffuse);
    }
    EXPECT_EQ(draws.back().vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    renderer->endScene();
}

TEST_F(GlowVariantsTest, GlowVariantsDrawOnlyInOddPasses)
{
    SmartPtr<Glow2> glow2 = new Glow2(renderer);
    glow2->init(10, 0.05f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *glow2, {PASS_FRAME}));
    SmartPtr<GlowRadial> radial = new GlowRadial(renderer);
    radial->init(10, 0.15f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *radial, {PASS_FRAME}));
}

// A source white everywhere: inside, each direction sums the 2n weighted copies, so the frame
// gets (sum of the bytes of w_i x alpha)^2 of white; an alpha the owner never wrote is 0.2.
TEST_F(GlowVariantsTest, Glow2BlurOfAWhiteSourceFollowsItsWeights)
{
    useFrame(128, 128);
    const pixels::Rect middle = pixels::fromFractions(0.3f, 0.3f, 0.7f, 0.7f, width, height);
    for (float alpha : {-1.0f, 0.6f}) {
        SCOPED_TRACE(alpha);
        mainPart->clearContents();
        SmartPtr<Glow2> glow = new Glow2(renderer);
        if (alpha >= 0.0f)
            glow->alpha = alpha;
        glow->init(10, 0.05f);
        sourceRect(0.0f, 0.0f, 1.0f, 1.0f);
        mainPart->add(glow.get());
        // Each draw adds its weight's colour byte times what it reads, rounded into 8 bits.
        double horizontal = 0.0, expected = 0.0;
        for (int i = 0; i < 20; ++i)
            horizontal += 255.0 * asByte(Glow2::sampleWeight(i, 10) * glow->alpha);
        for (int i = 0; i < 20; ++i)
            expected += std::round(std::min(horizontal, 255.0) * asByte(Glow2::sampleWeight(i, 10) * glow->alpha));
        expected = std::min(expected, 255.0);
        const std::vector<uint32_t> picture = frame();
        EXPECT_TRUE(pixels::meanNear(picture, width, middle, expected, expected, expected, 4.0));
        EXPECT_GT(expected, 15.0);
    }
}

// Targets of the owner's, larger than the glow's own, blur the same picture: the shift is in
// texture units, so only the sampling grid changes.
TEST_F(GlowVariantsTest, Glow2OnTheOwnersLargerTargets)
{
    useFrame(128, 128);
    sourceRect(0.375f, 0.375f, 0.625f, 0.625f);
    SmartPtr<Glow2> own = new Glow2(renderer);
    own->alpha = 0.6f;
    own->init(10, 0.05f);
    mainPart->add(own.get());
    const std::vector<uint32_t> small = frame();

    mainPart->clearContents();
    sourceRect(0.375f, 0.375f, 0.625f, 0.625f);
    SmartPtr<Glow2> handed = new Glow2(renderer);
    handed->alpha = 0.6f;
    handed->setTargets(target(256, 256), target(256, 256), target(256, 256));
    handed->init(10, 0.05f);
    EXPECT_EQ(handed->getSourceTarget()->getWidth(), 256);
    mainPart->add(handed.get());
    const std::vector<uint32_t> large = frame();
    const pixels::Rect middle = pixels::fromFractions(0.42f, 0.42f, 0.58f, 0.58f, width, height);
    const pixels::Means a = pixels::mean(small, width, middle);
    EXPECT_TRUE(pixels::meanNear(large, width, middle, a.r, a.g, a.b, 6.0));
    EXPECT_TRUE(pixels::darkOutside(large, width, height, pixels::fromFractions(0.3f, 0.3f, 0.7f, 0.7f, width, height)));
}

// ----------------------------------------------------------------------------------------------
// GlowRadial

TEST_F(GlowVariantsTest, GlowRadialStepFactorsAreSuccessiveFourthRoots)
{
    const std::array<float, 5> d = GlowRadial::stepFactors(0.05f);
    const float expected[5] = {0.4729f, 0.8293f, 0.9543f, 0.9884f, 0.9971f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(d[size_t(k)], expected[k], 5e-5f) << "step " << k;
    for (float d0 : {0.4729f, 0.9f}) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(GlowRadial::windowEdge(d0, j), 0.5f - 0.5f / std::pow(d0, float(j)), 1e-6f);
    }
    EXPECT_EQ(GlowRadial::windowEdge(0.4729f, 0), 0.0f);
}

// A radius of 0 or below (a script may write one) starts from 1e-4 instead: finite windows.
TEST_F(GlowVariantsTest, GlowRadialWithoutARadiusStillGivesFiniteCoordinates)
{
    for (float radius : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(radius);
        for (float d : GlowRadial::stepFactors(radius)) {
            EXPECT_TRUE(std::isfinite(d));
            EXPECT_GT(d, 0.0f);
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE(std::isfinite(GlowRadial::windowEdge(d, j)));
        }
    }
    SmartPtr<GlowRadial> glow = new GlowRadial(renderer);
    glow->init(10, 0.15f);
    glow->shift = 0.0f;
    spy->captureDraws(true);
    renderer->beginScene();
    const int from = spy->mark();
    glow->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 6u);
    for (const RendererSpy::Call& draw : draws)
        for (const RendererSpy::DrawnVertex& v : draw.vertices)
            for (const auto& uv : v.uv)
                EXPECT_TRUE(std::isfinite(uv.first) && std::isfinite(uv.second));
}

// Five steps that ping-pong (horizontal, vertical, horizontal, vertical, horizontal), each
// reading what the step before wrote, with blending off; the composite adds the last.
TEST_F(GlowVariantsTest, GlowRadialChainsFiveStepsThroughItsTwoTargets)
{
    SmartPtr<GlowRadial> glow = new GlowRadial(renderer);
    glow->init(10, 0.15f);
    EXPECT_EQ(glow->halfSamples, 2);
    EXPECT_NEAR(glow->shift, 0.05f, 1e-7f);
    EXPECT_EQ(glow->alpha, 0.2f);
    nameGlow(*glow);
    mainPart->add(glow.get());
    spy->captureDraws(true);
    renderer->beginScene();
    const int from = renderNamed();
    EXPECT_EQ(spy->targetSequence(from),
              (Seq{"render null 1", "getTarget frame", "setTarget source", "endScene", "beginScene", "render glow 4",
                   "endScene", "beginScene", "setTarget horizontal", "clear 3", "draw", "setTarget vertical", "draw",
                   "setTarget horizontal", "draw", "setTarget vertical", "draw", "setTarget horizontal", "draw",
                   "setTarget vertical", "setTarget frame", "draw"}));
    // What stage 0 reads at each draw.
    Seq read;
    for (const std::string& line : spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES}))
        if (line == "draw" || line.rfind("setTexture 0 ", 0) == 0)
            read.push_back(line);
    EXPECT_EQ(read, (Seq{"setTexture 0 source", "draw", "setTexture 0 horizontal", "draw", "setTexture 0 vertical",
                         "draw", "setTexture 0 horizontal", "draw", "setTexture 0 vertical", "draw",
                         "setTexture 0 horizontal", "setTexture 0 horizontal", "draw"}));

    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_EQ(draws.size(), 6u);
    const std::array<float, 5> d = GlowRadial::stepFactors(0.05f);
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 4; ++j) {
            const float a = GlowRadial::windowEdge(d[size_t(k)], j);
            SCOPED_TRACE("step " + std::to_string(k) + " set " + std::to_string(j));
            EXPECT_NEAR(quadCorner(draws[size_t(k)], 0).uv[size_t(j)].first, a, 1e-5f);
            EXPECT_NEAR(quadCorner(draws[size_t(k)], 2).uv[size_t(j)].second, 1.0f - a, 1e-5f);
        }
    const uint32_t third = uint32_t(0.2f / 3.0f * 255.0f);
    EXPECT_EQ(draws[0].vertices[0].diffuse, third << 24);
    // Blending off for the steps, on for the composite.
    std::vector<uint32_t> blend;
    for (const auto& s : spy->renderStates(from))
        if (s.first == RS_ALPHABLENDENABLE)
            blend.push_back(s.second);
    EXPECT_EQ(blend.front(), 0u);
    EXPECT_EQ(spy->count(RendererRequest::RESET_TEXTURE_STATES, from), 1);
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    renderer->endScene();
}

// With a radius of 1 nothing zooms: each step gives 4 x alpha / 3 of what it reads, so five
// chained steps give (4 x alpha / 3)^5 of the source; at alpha 0.75 the source itself.
TEST_F(GlowVariantsTest, GlowRadialWithRadiusOneScalesTheSourceByFourThirdsAlphaPerStep)
{
    useFrame(128, 128);
    for (float alpha : {0.75f, 0.6f}) {
        SCOPED_TRACE(alpha);
        mainPart->clearContents();
        SmartPtr<GlowRadial> glow = new GlowRadial(renderer);
        glow->init(10, 3.0f);
        EXPECT_EQ(glow->shift, 1.0f);
        glow->alpha = alpha;
        sourceRect(0.25f, 0.25f, 0.75f, 0.75f);
        mainPart->add(glow.get());
        const std::vector<uint32_t> picture = frame();
        const double step = 4.0 * asByte(alpha / 3.0f);
        const double expected = 255.0 * std::pow(step, 5.0);
        const pixels::Rect square = pixels::fromFractions(0.25f, 0.25f, 0.75f, 0.75f, width, height);
        EXPECT_TRUE(pixels::meanNear(picture, width, square.grown(-4), expected, expected, expected, 4.0));
        EXPECT_TRUE(pixels::darkOutside(picture, width, height, reach(square), 8));
    }
}

// The remix hands the radial glow its targets 3, 4, 4: a 512 x 512 one and a 1024 x 512 one
// serving as both the vertical target and the source. The picture is the one of the glow's
// own targets.
TEST_F(GlowVariantsTest, GlowRadialOnTheOwnersTargetsWithOneInTwoRoles)
{
    useFrame(128, 128);
    SmartPtr<RenderTarget> three = target(512, 512);
    SmartPtr<RenderTarget> four = target(1024, 512);
    SmartPtr<GlowRadial> glow = new GlowRadial(renderer);
    glow->setTargets(three, four, four);
    const int from = spy->mark();
    glow->init(10, 3.0f);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 2) << "only the quad's buffers";
    EXPECT_EQ(glow->getVerticalTarget(), glow->getSourceTarget());
    glow->alpha = 0.75f;
    clearTarget(four.get());
    sourceRect(0.25f, 0.25f, 0.75f, 0.75f);
    mainPart->add(glow.get());
    const std::vector<uint32_t> picture = frame();
    const double expected = 255.0 * std::pow(4.0 * asByte(0.25f), 5.0);
    const pixels::Rect square = pixels::fromFractions(0.25f, 0.25f, 0.75f, 0.75f, width, height);
    EXPECT_TRUE(pixels::meanNear(picture, width, square.grown(-4), expected, expected, expected, 4.0));
    EXPECT_TRUE(pixels::darkOutside(picture, width, height, reach(square), 8));
}

// The usual radius spreads a small bright source toward the centre of the screen: a square off
// the centre leaves light between itself and the centre, none on its far side.
TEST_F(GlowVariantsTest, GlowRadialSpreadsTowardTheCentre)
{
    useFrame(128, 128);
    SmartPtr<GlowRadial> glow = new GlowRadial(renderer);
    glow->init(10, 0.15f);
    glow->alpha = 0.75f;
    sourceRect(0.75f, 0.45f, 0.85f, 0.55f);
    mainPart->add(glow.get());
    const std::vector<uint32_t> picture = frame();
    const pixels::Rect inward = pixels::fromFractions(0.55f, 0.47f, 0.7f, 0.53f, width, height);
    const pixels::Rect outward = pixels::fromFractions(0.9f, 0.47f, 1.0f, 0.53f, width, height);
    EXPECT_GT(pixels::brightest(picture, width, inward), 10);
    EXPECT_EQ(pixels::brightest(picture, width, outward), 0);
}
