/*
 * Implements the BumpMap helpers: wrap-around brightness sampling, packing a unit normal into a
 * colour, the baked grey for devices without dot-3, and saving, setting and restoring a stage's
 * colour operation and sphere-map coordinates. Dot3Texture saves the colour states into an array
 * on binding, sets its own, and hands the same array to restoreStageStates on unbinding.
 */
#include "render/BumpMap.h"

#include "core/Color.h"
#include "core/Matrix.h"
#include "render/Renderer.h"
#include "render/SphereTexture.h"

#include <cmath>

float BumpMap::brightness(const Image& image, int x, int y)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (w <= 0 || h <= 0 || !image.getPixels())
        return 0.0f;
    // C++ % keeps the sign of x, so x = -1 with w = 64 first gives -1, and adding w makes it 63.
    x %= w;
    if (x < 0)
        x += w;
    y %= h;
    if (y < 0)
        y += h;
    // The three low bytes are averaged and the top byte is ignored; for example, bytes 255, 0, 0
    // give 1/3.
    const uint32_t p = image.getPixels()[size_t(y) * size_t(w) + size_t(x)];
    return (float((p >> 16) & 255) / 255.0f + float((p >> 8) & 255) / 255.0f + float(p & 255) / 255.0f) / 3.0f;
}

uint32_t BumpMap::encodeNormal(const Vector& n, float alpha)
{
    // Each component goes from -1..1 to 0..1; for example, the normal (0, 0, 1) becomes (0.5, 0.5,
    // 1).
    return Color(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, alpha).getARGB();
}

Vector BumpMap::normalise(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero-length input returns (0, 0, 1) instead of dividing by zero.
    if (length <= 0.0f)
        return Vector(0.0f, 0.0f, 1.0f);
    return Vector(x / length, y / length, z / length);
}

uint32_t BumpMap::litGrey(float xTerm, float yTerm, float zTerm)
{
    // Direction (0, 1, 0): only the y term counts.
    const float dot = xTerm * 0.0f + yTerm * 1.0f + zTerm * 0.0f;
    // The dot goes from -1..1 to a grey level in 0..1; for example, yTerm 0.5 gives l = 0.75.
    const float l = dot * 0.5f + 0.5f;
    Color c(l, l, l, 1.0f);
    c.clamp();
    return c.getARGB();
}

void BumpMap::setColorStates(Renderer& renderer, int stage, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    renderer.setTextureState(stage, TSS_COLOROP, op);
    renderer.setTextureState(stage, TSS_COLORARG1, arg1);
    renderer.setTextureState(stage, TSS_COLORARG2, arg2);
}

void BumpMap::saveColorStates(Renderer& renderer, int stage, uint32_t saved[3])
{
    saved[0] = renderer.getTextureState(stage, TSS_COLOROP);
    saved[1] = renderer.getTextureState(stage, TSS_COLORARG1);
    saved[2] = renderer.getTextureState(stage, TSS_COLORARG2);
}

void BumpMap::applySphereCoordinates(Renderer& renderer, int stage, const Matrix& matrix)
{
    // Only two transformed coordinates reach the 2D lookup.
    renderer.setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    renderer.setTextureState(stage, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
    renderer.setTextureTransform(matrix * SphereTexture::sphereMapMatrix(), stage);
}

void BumpMap::restoreStageStates(Renderer& renderer, int stage, const uint32_t saved[3], bool sphereMapped)
{
    setColorStates(renderer, stage, saved[0], saved[1], saved[2]);
    // Only a sphere-mapped texture changed the coordinate index, flags and transform, so only then
    // are they set back to pass-through, disabled and the default matrix.
    if (sphereMapped) {
        renderer.setTextureState(stage, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
        renderer.setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
        renderer.setTextureTransform(Matrix(), stage);
    }
}
