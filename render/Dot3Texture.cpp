#include "render/Dot3Texture.h"

#include "core/Matrix.h"
#include "render/BumpMap.h"
#include "render/Renderer.h"
#include "render/SphereTexture.h"

#include <vector>

namespace {
const float kPi = 3.14159265358979f;
}

void Dot3Texture::create(int width, int height, bool wantMipmaps, TextureFormat newFormat, bool sphere)
{
    Texture::create(width, height, wantMipmaps, newFormat);
    sphereMapped = sphere;
}

void Dot3Texture::generateLevels()
{
    for (int level = 0; level < levelCount; ++level)
        generateLevel(level);
    finalize();
}

void Dot3Texture::generateLevel(int level)
{
    if (level < 0 || level >= levelCount || !levels[level] || levels[level]->isEmpty())
        return;
    Image& image = *levels[level];
    const int w = image.getWidth(), h = image.getHeight();
    const bool dot3 = renderer && renderer->getCaps().dot3;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = BumpMap::brightness(image, x + 1, y) - BumpMap::brightness(image, x - 1, y);
            const float dy = BumpMap::brightness(image, x, y + 1) - BumpMap::brightness(image, x, y - 1);
            Vector n = BumpMap::normalise(dx, dy, 0.2f);
            if (sphereMapped) {
                const float a = -float(x - w / 2) / float(w) * 2.0f;
                const float b = -float(y - h / 2) / float(h) * 2.0f;
                Matrix ry, rx;
                ry.rotationY(a * kPi * 0.5f);
                rx.rotationX(b * kPi * 0.5f);
                n.transformDirection(ry);
                n.transformDirection(rx);
            }
            uint32_t pixel = BumpMap::encodeNormal(n, 1.0f);
            if (!dot3) {
                const auto term = [](uint32_t c) { return (float(c & 255) - 128.0f) / 128.0f; };
                pixel = BumpMap::litGrey(term(pixel), term(pixel >> 8), term(pixel >> 16));
            }
            out[size_t(y) * size_t(w) + size_t(x)] = pixel;
        }
    }
    uint32_t* pixels = image.getPixels();
    for (size_t i = 0; i < out.size(); ++i)
        pixels[i] = out[i];
}

void Dot3Texture::setLightDirection(const Vector& direction)
{
    lightDirection = direction;
    lightDirection.normalize();
    unbind();
}

void Dot3Texture::applyCoordinateStates(int stage)
{
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
    renderer->setTextureTransform(matrix * SphereTexture::sphereMapMatrix(), stage);
}

void Dot3Texture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    savedColorOp[0] = renderer->getTextureState(stage, TSS_COLOROP);
    savedColorOp[1] = renderer->getTextureState(stage, TSS_COLORARG1);
    savedColorOp[2] = renderer->getTextureState(stage, TSS_COLORARG2);
    renderer->setTextureState(stage, TSS_COLOROP, renderer->getCaps().dot3 ? TOP_DOTPRODUCT3 : TOP_SELECTARG1);
    renderer->setTextureState(stage, TSS_COLORARG1, TA_TEXTURE);
    renderer->setTextureState(stage, TSS_COLORARG2, TA_TFACTOR);
    renderer->setRenderState(RS_TEXTUREFACTOR, BumpMap::encodeNormal(lightDirection, 0.0f));
    if (sphereMapped)
        applyCoordinateStates(stage);
}

void Dot3Texture::updateTextureTransform(int stage)
{
    if (!renderer)
        return;
    renderer->setRenderState(RS_TEXTUREFACTOR, BumpMap::encodeNormal(lightDirection, 0.0f));
    if (sphereMapped)
        applyCoordinateStates(stage);
}

void Dot3Texture::resetStageStates(int stage)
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
