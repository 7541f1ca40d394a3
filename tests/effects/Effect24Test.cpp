/*
 * Tests for Effect24, a star of 5000 boxes placed by random ratios and drawn with the "cubomat"
 * cube map. An optional second pass adds a copy using the grey "cubomat2", scaled by a factor that
 * ramps from 1 to 6 each second. SetUp writes both cube images before any star is built. spikes
 * recovers each box's centre and half sizes from its corners 0 and 7. effectStates drops the
 * cull-mode requests so state sequences do not depend on how the mesh is batched. starPicture
 * renders one frame from a fixed perspective camera, for the picture tests.
 */
#include "core/MathHelpers.h"
#include "effects/Effect24.h"
#include "effects/common/MeshBox.h"
#include "tests/effects/CubeMapEffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect24Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        // Six face colours let the reflection test match pixels to faces. The uniform 0x404040
        // grey of the second cube adds 0x40 to each channel in the second-pass picture test.
        writeCube("cubomat", faceColors());
        writeCube("cubomat2", 0xFF404040u);
    }
    SmartPtr<Effect24> makeStar()
    {
        SmartPtr<Effect24> star = new Effect24(renderer);
        star->init();
        return star;
    }
    // Each spike's centre and half sizes, from its corners 0 (-x, +y, -z) and 7 (+x, -y, +z).
    struct Spike {
        Vector centre, half;
    };
    static std::vector<Spike> spikes(Mesh& mesh)
    {
        std::vector<Spike> result;
        // Boxes take 8 corners each, so 40000 vertices give 5000 boxes. The v + 7 bound stops
        // before any incomplete box.
        for (int v = 0; v + 7 < mesh.getVertexCount(); v += 8) {
            const Vector& c0 = mesh.vertices[v];
            const Vector& c7 = mesh.vertices[v + 7];
            // The y half size is c0.y - c7.y because corner 0 is on the +y side and corner 7 on
            // the -y side.
            result.push_back({Vector((c0.x + c7.x) * 0.5f, (c0.y + c7.y) * 0.5f, (c0.z + c7.z) * 0.5f),
                              Vector((c7.x - c0.x) * 0.5f, (c0.y - c7.y) * 0.5f, (c7.z - c0.z) * 0.5f)});
        }
        return result;
    }
    using States = std::vector<std::pair<int, uint32_t>>;
    // The render states requested, without the cull mode that every mesh batch sets.
    States effectStates(int from) const
    {
        States states;
        for (const auto& s : spy->renderStates(from))
            if (s.first != RS_CULLMODE)
                states.push_back(s);
        return states;
    }
    std::vector<uint32_t> starPicture(Effect24& star)
    {
        startPerspectiveFrame(Vector(1500.0f, 1200.0f, -4500.0f), Vector(0.0f, 0.0f, 0.0f), 500.0f, 20000.0f);
        star.render(nullptr, PASS_FRAME);
        return endFrame();
    }
};

} // namespace

TEST_F(Effect24Test, InitBuildsFiveThousandOneSidedWhiteBoxes)
{
    SmartPtr<Effect24> star = new Effect24(renderer);
    // A new star is running with the second pass off. init resets a time of 3 to 0.
    EXPECT_TRUE(star->running);
    EXPECT_FALSE(star->secondPass);
    star->time = 3.0;
    star->init();
    EXPECT_EQ(star->time, 0.0);
    ASSERT_TRUE(star->mesh && star->cubeMap && star->secondCubeMap);
    Mesh& mesh = *star->mesh;
    // 5000 boxes x 8 corners gives 40000 vertices, x 12 triangles gives 60000, and x 4 texture
    // vertices gives 20000.
    EXPECT_EQ(mesh.getVertexCount(), 40000);
    EXPECT_EQ(mesh.getNormalCount(), 40000);
    EXPECT_EQ(mesh.getTriangleCount(), 60000);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 20000);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 60000);
    ASSERT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.colors[0].getARGB(), 0xFFFFFFFFu);
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
    ASSERT_NE(mesh.getMeshDisplay(), nullptr);
    // The last spike's triangles name its own corners.
    const Triangle& last = mesh.triangles[59999];
    // The last box starts at 4999 x 8 = 39992, and triangle 59999 is its twelfth (index 11).
    EXPECT_EQ(last.vertices[0], 39992 + MeshBox::triangleCorners[11][0]);
    EXPECT_EQ(last.vertices[2], 39992 + MeshBox::triangleCorners[11][2]);
    // The last box's texture vertices start at 4999 x 4 = 19996.
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->triangles[59999].indices[0], 19996 + 2);
}

// a, b, c in 0.1 .. 1 give coordinates a / |b c| x 30 between 3 and 3000 in magnitude; each half
// size is a tenth of its coordinate, at least 3.
TEST_F(Effect24Test, EverySpikeLiesBetween3And3000AndIsAtLeast3Thick)
{
    // With a, b, c in 0.1 .. 1, a / (b c) x 30 runs from 0.1 / 1 x 30 = 3 up to 1 / 0.01 x 30 =
    // 3000. The tolerances absorb float rounding at those ends.
    SmartPtr<Effect24> star = makeStar();
    const std::vector<Spike> all = spikes(*star->mesh);
    ASSERT_EQ(all.size(), 5000u);
    int beyond300 = 0;
    for (const Spike& s : all) {
        for (float c : {s.centre.x, s.centre.y, s.centre.z}) {
            ASSERT_GE(std::fabs(c), 3.0f * 0.9999f);
            ASSERT_LE(std::fabs(c), 3000.0f * 1.0001f);
        }
        const float coords[3] = {s.centre.x, s.centre.y, s.centre.z};
        const float halves[3] = {s.half.x, s.half.y, s.half.z};
        for (int k = 0; k < 3; ++k) {
            // For example, a centre coordinate of 500 gives a half size of 50, while 12 gives the
            // floor of 3.
            ASSERT_NEAR(halves[k], std::max(3.0f, std::fabs(coords[k]) / 10.0f), 0.01f + halves[k] * 1e-5f);
            ASSERT_GE(halves[k], 3.0f - 1e-3f);
        }
        beyond300 += std::fabs(s.centre.x) > 300.0f || std::fabs(s.centre.y) > 300.0f || std::fabs(s.centre.z) > 300.0f;
    }
    EXPECT_GT(beyond300, 700) << "the products push spikes far out along the axes";
}

// Three unit draws (a, b, c), then three sign draws, from the program's one generator: the
// same seed gives the same star, and the effect never seeds it itself.
TEST_F(Effect24Test, TheStarComesFromTheSharedGeneratorWhichItNeverSeeds)
{
    engineSrand(1234);
    // The draw order is the three unit values first, then the three signs. randomSpikePosition
    // must consume the generator in exactly this order to reproduce the values.
    const float a = 0.1f + 0.9f * randomUnit(), b = 0.1f + 0.9f * randomUnit(), c = 0.1f + 0.9f * randomUnit();
    const float sa = randomBelow(2) ? 1.0f : -1.0f, sb = randomBelow(2) ? 1.0f : -1.0f, sc = randomBelow(2) ? 1.0f : -1.0f;
    engineSrand(1234);
    const Vector p = Effect24::randomSpikePosition();
    EXPECT_FLOAT_EQ(p.x, sa * a / (b * c) * 30.0f);
    EXPECT_FLOAT_EQ(p.y, sb * b / (a * c) * 30.0f);
    EXPECT_FLOAT_EQ(p.z, sc * c / (a * b) * 30.0f);

    engineSrand(99);
    SmartPtr<Effect24> first = makeStar();
    engineSrand(99);
    SmartPtr<Effect24> same = makeStar();
    SmartPtr<Effect24> next = makeStar();
    int equal = 0, differ = 0;
    // Sampling every 97th vertex checks (40000 + 96) / 97 = 413 vertices. `same` must match all of
    // them. `next` is built without reseeding, so it continues the sequence and must differ in
    // most of them.
    for (int v = 0; v < 40000; v += 97) {
        equal += first->mesh->vertices[v].x == same->mesh->vertices[v].x;
        differ += first->mesh->vertices[v].x != next->mesh->vertices[v].x;
    }
    EXPECT_EQ(equal, (40000 + 96) / 97);
    EXPECT_GT(differ, 300);
}

TEST_F(Effect24Test, DrawsInPasses1And16OnlyAndNothingWhenStopped)
{
    SmartPtr<Effect24> star = makeStar();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *star, {PASS_FRAME | PASS_LAYER}));
    star->setSecondPass(true);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *star, {PASS_FRAME | PASS_LAYER}));
    star->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *star, {0, false}));
}

// The star welds into several device batches; one draw of it draws every triangle.
TEST_F(Effect24Test, OneStarDrawAdds60000TrianglesAndTheSecondPassAsMany)
{
    SmartPtr<Effect24> star = makeStar();
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        star->setSecondPass(second);
        renderer->beginScene();
        // facesDrawn is a shared counter, so only the difference across this one render is
        // checked. The second pass doubles it to 120000.
        const int before = Renderer::facesDrawn;
        star->render(nullptr, PASS_FRAME);
        renderer->endScene();
        EXPECT_EQ(Renderer::facesDrawn - before, second ? 120000 : 60000);
    }
}

TEST_F(Effect24Test, SecondPassScaleGrowsFrom1To6EverySecond)
{
    const struct {
        double t;
        float scale;
    } cases[] = {{0.0, 1.0f}, {0.5, 3.5f}, {1.0, 1.0f}, {2.0, 1.0f}, {7.25, 2.25f}, {0.9, 5.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Effect24::secondPassScale(c.t), c.scale, 1e-5f) << c.t;
}

TEST_F(Effect24Test, SecondPassDrawsAdditivelyScaledAndPutsTheStatesBack)
{
    SmartPtr<Effect24> star = makeStar();
    spy->name(star->cubeMap.get(), "cubomat");
    spy->name(star->secondCubeMap.get(), "cubomat2");
    // At 0.5 s the second copy's scale is 3.5, which the scaled matrix below expects.
    star->update(0.5);
    renderer->beginScene();
    int from = spy->mark();
    star->render(nullptr, PASS_FRAME);
    // Without the second pass: one cube, identity, no blend states.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}), (std::vector<std::string>{"setTexture 0 cubomat"}));
    EXPECT_EQ(effectStates(from), (States{{RS_LIGHTING, 0}}));

    star->setSecondPass(true);
    from = spy->mark();
    star->render(nullptr, PASS_FRAME);
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE}),
              (std::vector<std::string>{"setTexture 0 cubomat", "setTexture 0 cubomat2", "deferMode 0", "deferMode 1"}));
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_TRUE(worlds[0].matrix.equals(Matrix()));
    Matrix scaled;
    scaled.scaleGlobal(3.5f);
    EXPECT_TRUE(worlds[1].matrix.equals(scaled));
    // The copy is drawn with one-to-one additive blending and depth writes off. After it, BLENDOP
    // ADD, depth writes on and alpha blending off are requested again.
    EXPECT_EQ(effectStates(from), (States{{RS_LIGHTING, 0},
                                          {RS_ALPHABLENDENABLE, 1},
                                          {RS_SRCBLEND, BLEND_ONE},
                                          {RS_DESTBLEND, BLEND_ONE},
                                          {RS_BLENDOP, BLENDOP_ADD},
                                          {RS_ZWRITEENABLE, 0},
                                          {RS_BLENDOP, BLENDOP_ADD},
                                          {RS_ZWRITEENABLE, 1},
                                          {RS_ALPHABLENDENABLE, 0}}));
    // The pending states left behind are cull CCW, lighting off and source blend one.
    EXPECT_EQ(spy->pendingRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
    EXPECT_EQ(spy->pendingRenderState(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}

// A cube of six colours: every drawn pixel of the star is one of them, and several show.
TEST_F(Effect24Test, TheStarReflectsTheColorsOfItsCube)
{
    useFrame(160, 120);
    engineSrand(2024);
    SmartPtr<Effect24> star = makeStar();
    const FaceCount count = countFaces(starPicture(*star), faceColors());
    EXPECT_GT(count.drawn, 200);
    // At least 90% of drawn pixels must be close to one of the six face colours.
    EXPECT_GE(count.matched, count.drawn * 9 / 10) << count.matched << " of " << count.drawn;
    EXPECT_GE(count.facesSeen(20), 3);
}

// At a whole second the second copy lies exactly on the first: the uniform grey of "cubomat2"
// is added to every pixel the first draw made, and to no other. (Where two spikes touch within
// the depth buffer's precision, both copies may add there.)
TEST_F(Effect24Test, AtAWholeSecondTheSecondPassBrightensExactlyWhatTheFirstDrew)
{
    useFrame(160, 120);
    engineSrand(2024);
    SmartPtr<Effect24> star = makeStar();
    // At a whole second the scale is 1, so the copy covers the first draw exactly.
    star->update(1.0);
    const std::vector<uint32_t> first = starPicture(*star);
    star->setSecondPass(true);
    const std::vector<uint32_t> both = starPicture(*star);
    int drawn = 0, outside = 0, notOnce = 0, never = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        // A background pixel in the first picture must still be background once the second pass is
        // on.
        if (isBackground(first[i], 0)) {
            outside += !isBackground(both[i], 0);
            continue;
        }
        ++drawn;
        // The expected pixel adds 0x40 to each channel, clamped at 255. `never` counts channels
        // that fall more than 3 short of that, which must not happen anywhere.
        uint32_t once = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const int level = int((first[i] >> shift) & 255);
            once |= uint32_t(std::min(255, level + 0x40)) << shift;
            never += int((both[i] >> shift) & 255) < level + 0x40 - 3;
        }
        // Pixels off by more than 3 from one addition, such as where two touching spikes both add,
        // may make up at most 2% of the drawn pixels.
        notOnce += !near(both[i], once, 3);
    }
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(never, 0);
    EXPECT_LE(notOnce, drawn / 50);
}
