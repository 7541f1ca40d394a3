/*
 * Tests the cloud-sheet effect Effect39: a quad at height 100 textured by four generated noise
 * layers that are alpha-blurred, mipmapped and scrolled at separate speeds. The fixture builds
 * sheets from a fixed random seed so the noise repeats between runs. It can also overwrite every
 * layer with one texel value and render the sheet from straight above over a known background. The
 * tests cover the pure helpers (blur pass counts, one blur pass, noise filling, scroll windows)
 * and what init builds. They also check the render states and texture stages a frame pass sets and
 * puts back, and the pixels that result.
 */
#include "core/MathHelpers.h"
#include "effects/Effect39.h"
#include "tests/effects/WorldCamera.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class Effect39Test : public EffectFixture {
protected:
    SmartPtr<Effect39> makeSheet()
    {
        // Seeding first makes the noise init draws, and so every picture below, the same on each
        // run.
        engineSrand(7);
        SmartPtr<Effect39> sheet = new Effect39(renderer);
        sheet->init();
        // Naming each layer lets the spy's sequences read "setTexture 0 layer0" rather than an
        // address.
        for (int i = 0; i < Effect39::LAYER_COUNT; ++i)
            spy->name(sheet->layers[i].get(), "layer" + std::to_string(i));
        return sheet;
    }
    // Every layer one grey and one alpha.
    static void fillLayers(Effect39& sheet, uint32_t argb)
    {
        for (int i = 0; i < Effect39::LAYER_COUNT; ++i) {
            sheet.layers[i]->getImage(0)->fill(argb);
            // The mip levels are rebuilt from the filled top level, so lower levels sampled at a
            // distance show the same grey and alpha as the top one.
            sheet.layers[i]->generateMipLevelsFromTop();
            sheet.layers[i]->finalize();
        }
    }
    // Looking straight down at the sheet from `above` units over it (90 degrees across).
    std::vector<uint32_t> pictureFromAbove(Effect39& sheet, float above, const Color& background)
    {
        renderer->beginScene();
        // The eye is `above` units over the sheet's centre at (0, 100, 0), looking down with z as
        // up and a far plane of 5000.
        placeWorldCamera(*renderer, Vector(0.0f, 100.0f + above, 0.0f), Vector(0.0f, 100.0f, 0.0f), 5000.0f,
                         Vector(0.0f, 0.0f, 1.0f));
        // Clearing to the background before drawing is what lets holes and blending be measured:
        // where the alpha test rejects, the background colour is left unchanged.
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, background, 0, 1.0f);
        sheet.render(nullptr, PASS_FRAME);
        return endFrame();
    }
    static std::vector<uint32_t> image(int size, uint32_t fill)
    {
        // The multiplication is done in size_t so the texel count cannot overflow int.
        return std::vector<uint32_t>(size_t(size) * size_t(size), fill);
    }
    static Image& toImage(Image& target, const std::vector<uint32_t>& pixels, int size)
    {
        // Allocates the image at size by size before copying, so `pixels` must hold exactly size
        // times size entries.
        target.allocate(size, size);
        std::copy(pixels.begin(), pixels.end(), target.getPixels());
        return target;
    }
};

} // namespace

TEST_F(Effect39Test, LayersBlurFewerTimesAsTheyGrowFiner)
{
    // Each finer layer blurs four times fewer: 17 - 4 i gives 17, 13, 9, 5.
    EXPECT_EQ(Effect39::blurPasses(0), 17);
    EXPECT_EQ(Effect39::blurPasses(1), 13);
    EXPECT_EQ(Effect39::blurPasses(2), 9);
    EXPECT_EQ(Effect39::blurPasses(3), 5);
}

// A lone opaque texel: its own alpha goes (it is not its own neighbour), each of its eight
// neighbours gets 255 / 8; colours stay. Texel (0, 0) reads its neighbours across the edges.
TEST_F(Effect39Test, OneBlurPassSpreadsALoneTexelToItsEightNeighbours)
{
    const int size = Effect39::NOISE_SIZE;
    // (127, 127) is the last texel of the 128-wide noise, so its neighbours wrap onto row 0 and
    // column 0.
    for (const auto& [x, y] : {std::pair<int, int>{5, 9}, std::pair<int, int>{127, 127}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        std::vector<uint32_t> pixels = image(size, 0x00336699u);
        pixels[size_t(y * size + x)] = 0xFF112233u;
        Image picture, scratch;
        toImage(picture, pixels, size);
        scratch.allocate(size, size);
        // `scratch` must be the same size as `picture`; the blurred alpha ends up back in
        // `picture`.
        Effect39::blurAlpha(picture, scratch);
        const uint32_t* out = picture.getPixels();
        int spread = 0;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                // A texel counts as a neighbour when its wrapped distance is at most 1 on both
                // axes and it is not the lit texel itself, which gives exactly eight texels.
                const bool neighbour = ((i - x + size) % size <= 1 || (x - i + size) % size <= 1) &&
                                       ((j - y + size) % size <= 1 || (y - j + size) % size <= 1) &&
                                       !(i == x && j == y);
                const uint32_t alpha = out[j * size + i] >> 24;
                // The integer share 255 / 8 is 31, and the lit texel itself falls to 0.
                EXPECT_EQ(alpha, neighbour ? 31u : 0u) << i << "," << j;
                // The blur only touches alpha: the lit texel keeps 0x112233 and every other texel
                // keeps 0x336699.
                EXPECT_EQ(out[j * size + i] & 0xFFFFFFu, (i == x && j == y) ? 0x112233u : 0x336699u);
                spread += neighbour;
            }
        EXPECT_EQ(spread, 8);
    }
    // The corner texel's neighbours at 127: all eight opaque make it opaque (8 x 255 / 8).
    std::vector<uint32_t> ring = image(size, 0x00000000u);
    // These are the eight wrapped neighbours of (0, 0). Their eight shares of 31 give 248 before
    // rounding, and the test expects 255.
    for (const auto& [x, y] : {std::pair<int, int>{127, 127}, {0, 127}, {1, 127}, {127, 0}, {1, 0}, {127, 1}, {0, 1}, {1, 1}})
        ring[size_t(y * size + x)] = 0xFF000000u;
    Image picture, scratch;
    toImage(picture, ring, size);
    scratch.allocate(size, size);
    Effect39::blurAlpha(picture, scratch);
    EXPECT_EQ(picture.getPixels()[0] >> 24, 255u);
}

TEST_F(Effect39Test, NoiseIsNearWhiteWithMostTexelsOpaque)
{
    engineSrand(11);
    Image noise;
    noise.allocate(128, 128);
    Effect39::fillNoise(noise);
    // Two draws per texel in order: grey from the first, alpha from the cube of the second.
    engineSrand(11);
    int opaque = 0;
    for (int p = 0; p < 128 * 128; ++p) {
        // The grey lies in 0.9 .. 1.0, so each channel is at least 229.
        const float g = randomUnit() * 0.1f + 0.9f;
        const float r = randomUnit();
        const uint32_t texel = noise.getPixels()[p];
        // The alpha is 50 r cubed clamped at 1. It is fully opaque once r reaches the cube root of
        // 1/50, about 0.271, so about 73% of texels are opaque.
        ASSERT_EQ(texel, Color(g, g, g, std::min(r * r * r * 50.0f, 1.0f)).getARGB()) << p;
        ASSERT_GE((texel >> 16) & 255u, 229u);
        opaque += (texel >> 24) == 255u;
    }
    // 1 - cube root of 1/50 of the texels.
    EXPECT_NEAR(opaque / 16384.0, 1.0 - std::cbrt(1.0 / 50.0), 0.02);
}

TEST_F(Effect39Test, InitBuildsTheQuadAndFourMippedNoiseTextures)
{
    SmartPtr<Effect39> sheet = new Effect39(renderer);
    EXPECT_EQ(sheet->layers.getSize(), 4);
    // Before init, all four layer slots exist but hold no texture.
    EXPECT_FALSE(sheet->layers[0]);
    sheet->time = 5.0;
    sheet->init();
    // Init resets the clock even after time was set to 5.
    EXPECT_EQ(sheet->time, 0.0);
    EXPECT_EQ(sheet->height, 100.0f);
    Mesh& quad = *sheet->mesh;
    ASSERT_EQ(quad.getVertexCount(), 4);
    const float corners[4][2] = {{-2500, -2500}, {2500, -2500}, {2500, 2500}, {-2500, 2500}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.vertices[i].x, corners[i][0]);
        EXPECT_EQ(quad.vertices[i].y, 100.0f);
        EXPECT_EQ(quad.vertices[i].z, corners[i][1]);
    }
    // There is one texture coordinate set per layer.
    EXPECT_EQ(quad.getTextureSetCount(), 4);
    EXPECT_TRUE(quad.getMaterial(0).twoSided);
    EXPECT_EQ(quad.colors[0].getARGB(), 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sheet->layers[i]);
        EXPECT_TRUE(sheet->layers[i]->hasMipmaps());
        SmartPtr<Image> top = sheet->layers[i]->getImage(0);
        EXPECT_EQ(top->getWidth(), 128);
        EXPECT_GT(sheet->layers[i]->getImageCount(), 1);
    }
}

// Layer i at time t shows v from s k to (s + 1) k with s = (20 i + 0.3) t / 1200 and k = i + 0.1.
TEST_F(Effect39Test, EachLayerScrollsItsWindowAtItsOwnSpeed)
{
    const struct {
        int layer;
        float t, start, scale;
    } cases[] = {{0, 0.0f, 0.0f, 0.1f},        {3, 0.0f, 0.0f, 3.1f},           {0, 100.0f, 0.025f, 0.1f},
                 {1, 60.0f, 1.015f, 1.1f},     {3, 1200.0f, 60.3f, 3.1f},       {2, -12.0f, -0.403f, 2.1f}};
    for (const auto& c : cases) {
        const Effect39::LayerWindow w = Effect39::layerWindow(c.layer, c.t);
        EXPECT_NEAR(w.start, c.start, 1e-4f) << c.layer << " at " << c.t;
        EXPECT_FLOAT_EQ(w.scale, c.scale);
    }
    SmartPtr<Effect39> sheet = makeSheet();
    // update(60) advances the clock to 60, and the frame pass writes layer 1's window into
    // coordinate set 1. As a result, u runs from 0 to k and v runs from s k to (s + 1) k.
    sheet->update(60.0);
    renderer->beginScene();
    sheet->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const TextureVertexSet& set1 = *sheet->mesh->getTextureVertexSet(1);
    const float expected[4][2] = {{0.0f, 1.015f * 1.1f}, {1.1f, 1.015f * 1.1f}, {1.1f, 2.015f * 1.1f}, {0.0f, 2.015f * 1.1f}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(set1.vertices[v].coords[0], expected[v][0], 1e-5f) << v;
        EXPECT_NEAR(set1.vertices[v].coords[1], expected[v][1], 1e-4f) << v;
    }
}

TEST_F(Effect39Test, DrawsInTheFramePassAndLeavesTheStagesOff)
{
    SmartPtr<Effect39> sheet = makeSheet();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *sheet, {PASS_FRAME}));
    renderer->beginScene();
    const int from = spy->mark();
    sheet->render(nullptr, PASS_FRAME);
    // The states come in the order they are set. After the draw, culling, the alpha test, z writes
    // and blending are put back.
    EXPECT_EQ(spy->renderStates(from),
              (std::vector<std::pair<int, uint32_t>>{{RS_LIGHTING, 0},
                                                     {RS_ALPHATESTENABLE, 1},
                                                     {RS_ALPHAREF, 96},
                                                     {RS_ALPHAFUNC, CMP_GREATER},
                                                     {RS_ALPHABLENDENABLE, 1},
                                                     {RS_SRCBLEND, BLEND_SRCALPHA},
                                                     {RS_DESTBLEND, BLEND_INVSRCALPHA},
                                                     {RS_ZWRITEENABLE, 0},
                                                     {RS_CULLMODE, CULL_NONE},
                                                     {RS_CULLMODE, CULL_CCW},
                                                     {RS_ALPHATESTENABLE, 0},
                                                     {RS_ZWRITEENABLE, 1},
                                                     {RS_ALPHABLENDENABLE, 0}}));
    // All four layers are bound before the single draw, and each stage is unbound afterwards.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES}),
              (Seq{"setTexture 0 layer0", "setTexture 1 layer1", "setTexture 2 layer2", "setTexture 3 layer3", "draw",
                   "setTexture 0 null", "setTexture 1 null", "setTexture 2 null", "setTexture 3 null"}));
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE(stage);
        // Only stage 0 stays enabled after the pass; stages 1 to 3 are left disabled.
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_COLOROP), uint32_t(stage == 0 ? TOP_MODULATE : TOP_DISABLE));
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_ALPHAOP), uint32_t(stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE));
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_COLORARG1), uint32_t(TA_TEXTURE));
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_COLORARG2), uint32_t(TA_CURRENT));
        EXPECT_EQ(spy->pendingTextureState(stage, TSS_ADDRESSW), uint32_t(TADDRESS_WRAP));
    }
    EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 0u);
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
    sheet->setRunning(false);
    // The same gating check is run again on the stopped sheet.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *sheet, {0, false}));
}

// With every layer one grey and one alpha, the sheet shows the product of the four alphas over
// the background where it exceeds 96 / 255, and nothing where it does not.
TEST_F(Effect39Test, TheLayersMultiplyAndTheProductIsAlphaTestedThenBlended)
{
    SmartPtr<Effect39> sheet = makeSheet();
    const Color background(0.0f, 0.0f, 200.0f / 255.0f, 1.0f);
    const struct {
        uint32_t texel;
        bool shown;
    } cases[] = {{0xCCFFFFFFu, true}, {0xC6FFFFFFu, false}, {0xFFE6E6E6u, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texel);
        fillLayers(*sheet, c.texel);
        const std::vector<uint32_t> picture = pictureFromAbove(*sheet, 1000.0f, background);
        // Four stacked layers of the same texel give the alpha and grey each raised to the fourth
        // power.
        const double a = std::pow(double(c.texel >> 24) / 255.0, 4.0);
        const double g = std::pow(double(c.texel & 255u) / 255.0, 4.0) * 255.0;
        const pixels::Rect all{0, 0, width, height};
        if (c.shown)
            EXPECT_TRUE(pixels::meanNear(picture, width, all, g * a, g * a, g * a + 200.0 * (1.0 - a), 3));
        else
            EXPECT_TRUE(pixels::meanNear(picture, width, all, 0, 0, 200, 1));
    }
}

// The generated layers: a cloud sheet of greys over the background with holes in it.
TEST_F(Effect39Test, TheNoiseLayersMakeACloudSheetWithHoles)
{
    useFrame(96, 72);
    SmartPtr<Effect39> sheet = makeSheet();
    sheet->update(100.0);
    const std::vector<uint32_t> picture = pictureFromAbove(*sheet, 1000.0f, Color(0.0f, 0.0f, 200.0f / 255.0f, 1.0f));
    int cloud = 0, holes = 0;
    for (uint32_t p : picture) {
        const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
        ASSERT_LE(std::abs(r - g), 2);
        // A hole is a texel that shows the untouched background: no red, and blue at 200.
        if (r == 0 && b == 200) {
            ++holes;
        } else {
            ++cloud;
            // At least 96 / 255 of a grey of 0.9^4 or more over the background.
            EXPECT_GE(r, 60);
            // The blend is estimated by reading alpha as red / 255 / 0.8, taking the grey as
            // roughly 0.8. The wide tolerance covers greys from 0.9^4 up to 1.
            EXPECT_NEAR(b, r + 200.0 * (1.0 - r / 255.0 / 0.8), 70.0);
        }
    }
    const double covered = double(cloud) / double(picture.size());
    // The sheet covers between 5% and 95% of the frame and leaves at least one hole.
    EXPECT_GT(covered, 0.05);
    EXPECT_LT(covered, 0.95);
    EXPECT_GT(holes, 0);
}
