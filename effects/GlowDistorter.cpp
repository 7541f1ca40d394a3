/*
 * Builds a mesh of horizontal strips over the unit screen quad and redraws it each odd pass with
 * the shown target as texture. init builds the strips, loads the image at one row per strip and
 * creates the targets. render sets the stage and texture-factor states, then distort rewrites each
 * strip's sideways u shift from its image row's red and blue bytes and a random number, and its
 * grey from the green byte, before the mesh is drawn.
 */
#include "effects/GlowDistorter.h"

#include "core/MathHelpers.h"
#include "effects/common/MeshQuad.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

#include <algorithm>

GlowDistorter::GlowDistorter(Renderer* owner) : TargetPairEffect(owner) {}

GlowDistorter::~GlowDistorter() = default;

void GlowDistorter::buildStrips(int count)
{
    // A new mesh replaces any earlier one.
    quad = new Mesh();
    Mesh& mesh = *quad;
    mesh.setMaterialCount(1);
    mesh.setTextureSetCount(1);
    const float n = float(count);
    for (int i = 0; i < count; ++i) {
        MeshQuad strip;
        // Strip i spans y from 0.5 - i / n down to 0.5 - (i + 1) / n, so strip 0 is at the top;
        // e.g. n 4 puts strip 1 between 0.25 and 0.
        const float y0 = -(float(i) / n - 0.5f);
        const float y1 = -(float(i + 1) / n - 0.5f);
        strip.corners[0].set(-0.5f, y0, 0.0f);
        strip.corners[1].set(0.5f, y0, 0.0f);
        strip.corners[2].set(0.5f, y1, 0.0f);
        strip.corners[3].set(-0.5f, y1, 0.0f);
        // Each strip starts with its own random sideways shift, scaled by 0.1, drawn in strip
        // order.
        const float r = 0.1f * randomUnit();
        const float u[4] = {r, 1.0f + r, 1.0f + r, r};
        const float v[4] = {float(i) / n, float(i) / n, float(i + 1) / n, float(i + 1) / n};
        for (int k = 0; k < 4; ++k) {
            strip.u[k] = u[k];
            strip.v[k] = v[k];
        }
        strip.appendTo(mesh);
    }
    mesh.resetBases();
    // The display is created only for at least one strip; distort and render skip zero strips.
    if (count > 0)
        mesh.createMeshDisplay(renderer, true);
}

void GlowDistorter::init(int count, const String& imageName)
{
    // Negative counts become zero strips.
    count = std::max(count, 0);
    buildStrips(count);
    // At least one row is asked for even with zero strips.
    image = loadImage(imageName, nullptr, -1, std::max(count, 1));
    grey = 1.0f;
    strips = count;
    createMissingTargets();
}

int GlowDistorter::sampleColumn(float x, int width)
{
    if (width <= 0)
        return 0;
    const float product = float(width) * x;
    // Beyond the int range the column is as good as any: take the first.
    if (!(product > -2147483520.0f && product < 2147483520.0f))
        return 0;
    // The second modulo turns a negative remainder positive; e.g. width 100 and x -0.25 give -25,
    // -25 % 100 = -25, and (-25 + 100) % 100 = 75.
    return (int(product) % width + width) % width;
}

GlowDistorter::StripLook GlowDistorter::stripLook(const Image& picture, int row, int c0, int c1, int c2, float random,
                                                  float scale)
{
    const int w = picture.getWidth();
    // A row outside the image, or an empty image, reads 0 for every byte.
    const bool inside = row >= 0 && row < picture.getHeight() && w > 0;
    const auto byte = [&](int column, int shiftBits) -> float {
        if (!inside || column < 0 || column >= w)
            return 0.0f;
        // Pixels are packed 32-bit words: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
        return float((picture.getPixels()[size_t(row) * size_t(w) + size_t(column)] >> shiftBits) & 255u);
    };
    const float red = byte(c0, 16);
    const float green = byte(c1, 8) / 255.0f;
    const float blue = byte(c2, 0) / 255.0f;
    // E.g. red 255, blue 255, random 0.5 and scale 0.2 give -(0.5 + 1) x 0.2 = -0.3.
    return StripLook{-(random * blue + red / 255.0f) * scale, green};
}

void GlowDistorter::distort(float shiftScale, float x0, float x1, float x2)
{
    if (!quad || !image || strips <= 0)
        return;
    Mesh& mesh = *quad;
    const int w = image->getWidth();
    const int c0 = sampleColumn(x0, w);
    const int c1 = sampleColumn(x1, w);
    const int c2 = sampleColumn(x2, w);
    TextureVertexSet* coords = mesh.getTextureVertexSet(0);
    const float n = float(strips);
    for (int i = 0; i < strips; ++i) {
        // One random number per strip, in strip order.
        const StripLook look = stripLook(*image, i, c0, c1, c2, randomUnit(), shiftScale);
        const int v = 4 * i;
        const float t0 = float(i) / n;
        const float t1 = float(i + 1) / n;
        // u is shifted by the strip's offset while v keeps the strip's own band of the texture.
        coords->vertices[v].set(look.offset, t0);
        coords->vertices[v + 1].set(look.offset + 1.0f, t0);
        coords->vertices[v + 2].set(look.offset + 1.0f, t1);
        coords->vertices[v + 3].set(look.offset, t1);
        const float y0 = -(t0 - 0.5f);
        const float y1 = -(t1 - 0.5f);
        // Positions are written back to the same layout buildStrips made.
        mesh.vertices[v].set(-0.5f, y0, 0.0f);
        mesh.vertices[v + 1].set(0.5f, y0, 0.0f);
        mesh.vertices[v + 2].set(0.5f, y1, 0.0f);
        mesh.vertices[v + 3].set(-0.5f, y1, 0.0f);
        mesh.colors[i].set(look.green, look.green, look.green, 1.0f);
    }
    mesh.updateMeshDisplay(false, true, true, false);
}

void GlowDistorter::render(EngineObject*, int pass)
{
    if (!(pass & PASS_FRAME) || !quad || strips <= 0)
        return;
    screen.begin();
    screen.overlayStates(false, BLEND_ZERO, BLEND_SRCCOLOR);
    renderer->setTextureState(0, TSS_COLOROP, TOP_MODULATE2X);
    renderer->setTextureState(0, TSS_COLORARG1, TA_TEXTURE);
    renderer->setTextureState(0, TSS_COLORARG2, TA_DIFFUSE);
    renderer->setTextureState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    renderer->setTextureState(0, TSS_ALPHAARG1, TA_TFACTOR);
    // The grey level becomes a byte clamped to 0..255 and is repeated into all four channels; e.g.
    // grey 0.5 gives 127 and factor 0x7F7F7F7F.
    const float level = grey * 255.0f;
    const int g = level >= 255.0f ? 255 : level > 0.0f ? int(level) : 0;
    renderer->setRenderState(RS_TEXTUREFACTOR, uint32_t(g) * 0x01010101u);

    // Strips are recomputed before each draw, so every frame takes fresh random shifts.
    distort(amount, sampleX0, sampleX1, sampleX2);
    renderer->setTexture(0, secondTarget.get());
    quad->renderMeshDisplay();

    screen.end();
    // After the draw, alpha argument 1 goes back to the texture.
    renderer->setTextureState(0, TSS_ALPHAARG1, TA_TEXTURE);
}
