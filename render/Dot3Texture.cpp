/*
 * Turns a texture's height images into normal maps and binds them for dot-3 lighting.
 * generateLevel replaces each pixel with a normal built from the brightness slopes of its
 * neighbours, bent for sphere mapping when that is on. applyStageStates saves the stage's colour
 * states, selects dot-3 against the texture factor, and sends the light direction as that factor.
 * Without device dot-3 support, the pixels become a fixed grey and the stage simply selects the
 * texture.
 */
#include "render/Dot3Texture.h"

#include "core/Matrix.h"
#include "render/BumpMap.h"
#include "render/Renderer.h"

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
    // Read once per level; the same caps choose the stage operation in applyStageStates, so the
    // pixels and the operation agree.
    const bool dot3 = renderer && renderer->getCaps().dot3;
    BumpMap::convert(image, [&](int x, int y) {
        // These are central differences of wrapped neighbours. Against the fixed z of 0.2, a slope
        // of 0.2 tilts the normal by 45 degrees.
        const float dx = BumpMap::brightness(image, x + 1, y) - BumpMap::brightness(image, x - 1, y);
        const float dy = BumpMap::brightness(image, x, y + 1) - BumpMap::brightness(image, x, y - 1);
        Vector n = BumpMap::normalise(dx, dy, 0.2f);
        if (sphereMapped) {
            // For example, x = 0 with w = 64 gives a = 1, and the last column gives about -0.97,
            // so normals turn up to 90 degrees across the image.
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
            // term undoes encodeNormal's byte scaling: byte 128 gives 0 and byte 255 about 0.99.
            // litGrey weighs only the middle byte.
            const auto term = [](uint32_t c) { return (float(c & 255) - 128.0f) / 128.0f; };
            pixel = BumpMap::litGrey(term(pixel), term(pixel >> 8), term(pixel >> 16));
        }
        return pixel;
    });
}

void Dot3Texture::setLightDirection(const Vector& direction)
{
    lightDirection = direction;
    lightDirection.normalize();
    unbind();
}

void Dot3Texture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    BumpMap::saveColorStates(*renderer, stage, savedColorOp);
    // Without dot-3, the baked grey texture is shown as it is.
    BumpMap::setColorStates(*renderer, stage, renderer->getCaps().dot3 ? TOP_DOTPRODUCT3 : TOP_SELECTARG1, TA_TEXTURE,
                            TA_TFACTOR);
    // Then the light factor and the coordinates, as on every later binding.
    Dot3Texture::updateTextureTransform(stage);
}

void Dot3Texture::updateTextureTransform(int stage)
{
    if (!renderer)
        return;
    // The light direction is packed in the same way as the pixels' normals, with alpha 0.
    renderer->setRenderState(RS_TEXTUREFACTOR, BumpMap::encodeNormal(lightDirection, 0.0f));
    if (sphereMapped)
        BumpMap::applySphereCoordinates(*renderer, stage, matrix);
}

void Dot3Texture::resetStageStates(int stage)
{
    if (renderer)
        BumpMap::restoreStageStates(*renderer, stage, savedColorOp, sphereMapped);
}
