/*
 * A cloud sheet made of stacked noise. init builds one quad with a coordinate set per layer, plus
 * one texture per layer. Each texture is filled by fillNoise and softened by blurPasses(i) rounds
 * of blurAlpha, then its mips are made from the blurred top. render binds layer i to stage i and
 * rewrites coordinate set i from layerWindow(i, time). It then draws the quad once with every
 * stage multiplying, so a pixel survives the alpha test only where all layers together stay above
 * the reference.
 */
#include "effects/Effect39.h"

#include "core/Color.h"
#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

#include <algorithm>
#include <cstring>

Effect39::Effect39(Renderer* owner) : Effect(owner) {}

Effect39::~Effect39() = default;

Effect39::LayerWindow Effect39::layerWindow(int layer, float t)
{
    // For example, layer 1 at t = 60 gives start = 20.3 x 60 / 1200 = 1.015 and scale 1.1. Higher
    // layers scroll faster and tile more often.
    return LayerWindow{(20.0f * float(layer) + 0.3f) * t / 1200.0f, float(layer) + 0.1f};
}

// Layer 0 gets 17 passes and layer 3 gets 5, so the layers with fewer repeats are the softest.
int Effect39::blurPasses(int layer) { return (LAYER_COUNT - layer) * 4 + 1; }

void Effect39::fillNoise(Image& image)
{
    const int count = image.getWidth() * image.getHeight();
    std::uint32_t* pixels = image.getPixels();
    for (int p = 0; p < count; ++p) {
        // Two draws per pixel, grey first, then alpha. Swapping them would change every generated
        // pattern.
        const float g = randomUnit() * 0.1f + 0.9f;
        const float r = randomUnit();
        // Cubing keeps most of the alpha low. r = 0.2 gives 0.4, and any r above about 0.271
        // reaches 1 after the clamp.
        const float a = std::min(r * r * r * 50.0f, 1.0f);
        pixels[p] = Color(g, g, g, a).getARGB();
    }
}

void Effect39::blurAlpha(Image& image, Image& scratch)
{
    const int size = image.getWidth();
    // Wrapping with a mask needs a power-of-two size. For example, x = -1 & mask reads column size
    // - 1.
    const int mask = size - 1;
    const std::uint32_t* in = image.getPixels();
    std::uint32_t* out = scratch.getPixels();
    const auto alphaAt = [&](int x, int y) { return in[(y & mask) * size + (x & mask)] >> 24; };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The pixel itself is left out of its own sum: only its eight neighbours count.
            const std::uint32_t sum = alphaAt(x - 1, y - 1) + alphaAt(x, y - 1) + alphaAt(x + 1, y - 1) +
                                      alphaAt(x - 1, y) + alphaAt(x + 1, y) + alphaAt(x - 1, y + 1) +
                                      alphaAt(x, y + 1) + alphaAt(x + 1, y + 1);
            out[y * size + x] = (sum / 8) << 24 | (in[y * size + x] & 0x00FFFFFFu);
        }
    // Results go to scratch first, so every read sees the unblurred pass input. They are then
    // copied back over the image.
    std::memcpy(image.getPixels(), scratch.getPixels(), sizeof(std::uint32_t) * size_t(size) * size_t(size));
}

void Effect39::init()
{
    time = 0.0;
    height = 100.0f;
    extentX = extentZ = 2500.0f;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(LAYER_COUNT);
    // Two triangles, four vertices and one colour entry make the single quad. Every triangle uses
    // colour 0, which is set to white below.
    mesh->addTriangles(2, false);
    mesh->addVertices(4, false);
    mesh->addColors(1, false);
    mesh->getVertex(0).set(-extentX, height, -extentZ);
    mesh->getVertex(1).set(extentX, height, -extentZ);
    mesh->getVertex(2).set(extentX, height, extentZ);
    mesh->getVertex(3).set(-extentX, height, extentZ);
    mesh->getTriangle(0).setVertices(0, 1, 2).setMaterial(0).setColors(0, 0, 0);
    mesh->getTriangle(1).setVertices(2, 3, 0).setMaterial(0).setColors(0, 0, 0);
    for (int i = 0; i < LAYER_COUNT; ++i) {
        TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(i);
        TextureVertexSet& uv = *mesh->getTextureVertexSet(i);
        uvTriangles.addTriangles(2, false);
        uv.addVertices(4, false, 2);
        uvTriangles.getTriangle(0).set(0, 1, 2).addBaseOffset(*mesh, i);
        uvTriangles.getTriangle(1).set(2, 3, 0).addBaseOffset(*mesh, i);
        // These starting coordinates are overwritten on every render from layerWindow.
        uv.getVertex(0).set(0.0f, 0.0f);
        uv.getVertex(1).set(1.0f, 0.0f);
        uv.getVertex(2).set(1.0f, 1.0f);
        uv.getVertex(3).set(0.0f, 1.0f);
    }
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
    mesh->createMeshDisplay(renderer, true);

    for (int i = 0; i < LAYER_COUNT; ++i) {
        layers[i] = renderer->createTexture();
        layers[i]->create(NOISE_SIZE, NOISE_SIZE, true, defaultTextureFormat);
        SmartPtr<Image> image = layers[i]->getImage(0);
        // A layer whose level-0 image is missing or empty is left unfilled, with no mips or
        // finalize, but the texture stays bound in render.
        if (!image || image->isEmpty())
            continue;
        fillNoise(*image);
        Image scratch;
        // One scratch image per layer, reused by all of that layer's blur passes.
        scratch.allocate(image->getWidth(), image->getHeight());
        for (int n = blurPasses(i); n > 0; --n)
            blurAlpha(*image, scratch);
        layers[i]->generateMipLevelsFromTop();
        layers[i]->finalize();
    }
}

void Effect39::render(EngineObject*, int pass)
{
    if (!running || pass != PASS_FRAME)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHATESTENABLE, 1);
    // Alpha test: only fragments whose combined alpha is greater than 96 are drawn; the rest are
    // discarded before blending.
    renderer->setRenderState(RS_ALPHAREF, 96);
    renderer->setRenderState(RS_ALPHAFUNC, CMP_GREATER);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);

    const float t = float(time);
    for (int i = 0; i < LAYER_COUNT; ++i) {
        const LayerWindow w = layerWindow(i, t);
        renderer->setTexture(i, layers[i].get());
        TextureVertexSet& uv = *mesh->getTextureVertexSet(i);
        // With the layer 1 example above, v runs from 1.1165 to 2.2165 and u from 0 to 1.1. Wrap
        // addressing on all three axes makes ranges beyond 0 to 1 repeat.
        uv.getVertex(0).set(0.0f, w.start * w.scale);
        uv.getVertex(1).set(w.scale, w.start * w.scale);
        uv.getVertex(2).set(w.scale, (w.start + 1.0f) * w.scale);
        uv.getVertex(3).set(0.0f, (w.start + 1.0f) * w.scale);
        // Each stage multiplies the result so far by its own texture, in both colour and alpha.
        // Stage 0 starts from the white vertex colour.
        renderer->setTextureState(i, TSS_COLOROP, TOP_MODULATE);
        renderer->setTextureState(i, TSS_ALPHAOP, TOP_MODULATE);
        renderer->setTextureState(i, TSS_COLORARG1, TA_CURRENT);
        renderer->setTextureState(i, TSS_COLORARG2, TA_TEXTURE);
        renderer->setTextureState(i, TSS_ALPHAARG1, TA_CURRENT);
        renderer->setTextureState(i, TSS_ALPHAARG2, TA_TEXTURE);
        renderer->setTextureState(i, TSS_ADDRESSU, TADDRESS_WRAP);
        renderer->setTextureState(i, TSS_ADDRESSV, TADDRESS_WRAP);
        renderer->setTextureState(i, TSS_ADDRESSW, TADDRESS_WRAP);
    }
    renderer->setObjectTransform(Matrix(), 0);
    mesh->updateMeshDisplay(false, false, true, false);
    mesh->renderMeshDisplay();

    for (int i = 0; i < LAYER_COUNT; ++i) {
        renderer->setTexture(i, nullptr);
        renderer->setTextureState(i, TSS_COLOROP, TOP_DISABLE);
        renderer->setTextureState(i, TSS_ALPHAOP, TOP_DISABLE);
        renderer->setTextureState(i, TSS_COLORARG1, TA_TEXTURE);
        renderer->setTextureState(i, TSS_COLORARG2, TA_CURRENT);
        renderer->setTextureState(i, TSS_ALPHAARG1, TA_TEXTURE);
        renderer->setTextureState(i, TSS_ALPHAARG2, TA_CURRENT);
    }
    // Stage 0 is set to modulate colour and select the texture's alpha, as fixed values rather
    // than ones saved before the draw.
    renderer->setTextureState(0, TSS_COLOROP, TOP_MODULATE);
    renderer->setTextureState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
