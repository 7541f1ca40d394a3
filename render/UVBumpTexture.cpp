#include "render/UVBumpTexture.h"

#include "render/BumpMap.h"
#include "render/Renderer.h"
#include "render/SphereTexture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
} // namespace

void UVBumpTexture::create(int width, int height, bool wantMipmaps)
{
    TextureFormat f;
    f.set32Bit(false);
    bumpAvailable = renderer && renderer->getCaps().bumpMapping;
    if (bumpAvailable)
        f.bump = true;
    Texture::create(width, height, wantMipmaps, f);
}

void UVBumpTexture::generateLevels()
{
    for (int level = 0; level < levelCount; ++level)
        generateLevel(level);
    finalize();
}

void UVBumpTexture::generateLevel(int level)
{
    if (level < 0 || level >= levelCount || !levels[level] || levels[level]->isEmpty())
        return;
    Image& image = *levels[level];
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float c = BumpMap::brightness(image, x, y);
            const float l = BumpMap::brightness(image, x - 1, y);
            const float r = BumpMap::brightness(image, x + 1, y);
            // In a horizontal valley the slope is taken from the left wall.
            const float du = (c < l && c < r) ? l - c : r - l;
            const float dv = BumpMap::brightness(image, x, y + 1) - BumpMap::brightness(image, x, y - 1);
            const Vector n = BumpMap::normalise(du, dv, 0.2f);
            const int8_t u = int8_t(int(n.x * 127.0f));
            const int8_t v = int8_t(int(n.y * 127.0f));
            uint32_t pixel = 0x00800000u | uint32_t(uint8_t(v)) << 8 | uint32_t(uint8_t(u));
            if (!bumpAvailable)
                pixel = BumpMap::litGrey(float(u) / 128.0f, float(v) / 128.0f, 0.0f);
            out[size_t(y) * size_t(w) + size_t(x)] = pixel;
        }
    }
    uint32_t* pixels = image.getPixels();
    for (size_t i = 0; i < out.size(); ++i)
        pixels[i] = out[i];
}

void UVBumpTexture::setBumpMatrix(int index, float value)
{
    if (index >= 0 && index < 4)
        bumpMatrix[index] = value;
}

void UVBumpTexture::applyBumpMatrix(int stage)
{
    renderer->setTextureState(stage, TSS_BUMPENVMAT00, floatBits(bumpMatrix[0]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT01, floatBits(bumpMatrix[1]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT10, floatBits(bumpMatrix[2]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT11, floatBits(bumpMatrix[3]));
}

void UVBumpTexture::applyCoordinateStates(int stage)
{
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
    renderer->setTextureTransform(matrix * SphereTexture::sphereMapMatrix(), stage);
}

void UVBumpTexture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    savedColorOp[0] = renderer->getTextureState(stage, TSS_COLOROP);
    savedColorOp[1] = renderer->getTextureState(stage, TSS_COLORARG1);
    savedColorOp[2] = renderer->getTextureState(stage, TSS_COLORARG2);
    if (bumpAvailable) {
        applyBumpMatrix(stage);
        renderer->setTextureState(stage, TSS_COLOROP, TOP_BUMPENVMAP);
        renderer->setTextureState(stage, TSS_COLORARG1, TA_TEXTURE);
        renderer->setTextureState(stage, TSS_COLORARG2, TA_CURRENT);
        if (sphereMapped)
            applyCoordinateStates(stage);
    } else {
        renderer->setTextureState(stage, TSS_COLOROP, TOP_MODULATE);
        renderer->setTextureState(stage, TSS_COLORARG1, TA_TEXTURE);
        renderer->setTextureState(stage, TSS_COLORARG2, TA_CURRENT);
    }
}

void UVBumpTexture::updateTextureTransform(int stage)
{
    if (!renderer || !bumpAvailable)
        return;
    applyBumpMatrix(stage);
    if (sphereMapped)
        applyCoordinateStates(stage);
}

void UVBumpTexture::resetStageStates(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureState(stage, TSS_COLOROP, savedColorOp[0]);
    renderer->setTextureState(stage, TSS_COLORARG1, savedColorOp[1]);
    renderer->setTextureState(stage, TSS_COLORARG2, savedColorOp[2]);
    if (sphereMapped) {
        renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
        renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
        renderer->setTextureTransform(Matrix(), stage);
    }
}

void UVBumpTexture::activate(Renderer* renderer, int stage, RenderTexture* bump, RenderTexture* environment)
{
    if (!renderer)
        return;
    renderer->setTexture(stage, bump);
    renderer->setTexture(stage + 1, environment);
    renderer->setTextureState(stage + 1, TSS_COLOROP, TOP_MODULATE);
    renderer->setTextureState(stage + 1, TSS_COLORARG1, TA_TEXTURE);
    renderer->setTextureState(stage + 1, TSS_COLORARG2, TA_CURRENT);
}
