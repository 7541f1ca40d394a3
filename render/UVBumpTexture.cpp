/*
 * Turns a grey height image into a du/dv bump texture and sets the texture-stage states that bind
 * it. create decides once, from the renderer's caps, whether the device texture is a bump format
 * or plain 32-bit colour. That choice governs both what generateLevel writes and which colour
 * operation applyStageStates sets. The caller fills the level images with heights, then calls
 * generateLevels, which converts each level in place and uploads it. applyStageStates saves the
 * stage's colour states first, so resetStageStates can restore them.
 */
#include "render/UVBumpTexture.h"

#include "render/BumpMap.h"
#include "render/Renderer.h"

#include <cstring>

namespace {
// The float's bits are passed as a 32-bit texture state; memcpy reinterprets them without breaking
// aliasing rules.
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
    // With no renderer there is no bump support, and the texture is plain colour.
    bumpAvailable = renderer && renderer->getCaps().bumpMapping;
    // A 32-bit bump request without luminance names V16U16 before fallback; without bump it names
    // X8R8G8B8.
    if (bumpAvailable)
        f.bump = true;
    Texture::create(width, height, wantMipmaps, f);
}

void UVBumpTexture::generateLevels()
{
    // Each level is converted from its own current image, not rebuilt from level 0, so the smaller
    // levels must already hold heights, e.g. from generateMipLevelsFromTop.
    for (int level = 0; level < levelCount; ++level)
        generateLevel(level);
    finalize();
}

void UVBumpTexture::generateLevel(int level)
{
    if (level < 0 || level >= levelCount || !levels[level] || levels[level]->isEmpty())
        return;
    Image& image = *levels[level];
    BumpMap::convert(image, [&](int x, int y) {
        const float c = BumpMap::brightness(image, x, y);
        const float l = BumpMap::brightness(image, x - 1, y);
        const float r = BumpMap::brightness(image, x + 1, y);
        // In a horizontal valley the slope is taken from the left wall.
        const float du = (c < l && c < r) ? l - c : r - l;
        const float dv = BumpMap::brightness(image, x, y + 1) - BumpMap::brightness(image, x, y - 1);
        const Vector n = BumpMap::normalise(du, dv, 0.2f);
        // Scales to signed bytes: n.x = 0.5 gives 63 (byte 0x3F) and n.x = -0.5 gives -63 (byte
        // 0xC1).
        const int8_t u = int8_t(int(n.x * 127.0f));
        const int8_t v = int8_t(int(n.y * 127.0f));
        if (!bumpAvailable)
            return BumpMap::litGrey(float(u) / 128.0f, float(v) / 128.0f, 0.0f);
        // v goes in bits 8-15, u in bits 0-7, and 0x80 in bits 16-23; e.g. u=63, v=-63 gives
        // 0x0080C13F.
        return 0x00800000u | uint32_t(uint8_t(v)) << 8 | uint32_t(uint8_t(u));
    });
}

void UVBumpTexture::setBumpMatrix(int index, float value)
{
    if (index >= 0 && index < 4)
        bumpMatrix[index] = value;
}

void UVBumpTexture::applyBumpMatrix(int stage)
{
    // Entries 0..3 map in order to 00, 01, 10, 11.
    renderer->setTextureState(stage, TSS_BUMPENVMAT00, floatBits(bumpMatrix[0]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT01, floatBits(bumpMatrix[1]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT10, floatBits(bumpMatrix[2]));
    renderer->setTextureState(stage, TSS_BUMPENVMAT11, floatBits(bumpMatrix[3]));
}

void UVBumpTexture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    // Saved before any state changes, so resetStageStates restores what the stage had beforehand.
    BumpMap::saveColorStates(*renderer, stage, savedColorOp);
    if (bumpAvailable) {
        applyBumpMatrix(stage);
        BumpMap::setColorStates(*renderer, stage, TOP_BUMPENVMAP, TA_TEXTURE, TA_CURRENT);
        if (sphereMapped)
            BumpMap::applySphereCoordinates(*renderer, stage, matrix);
    } else {
        BumpMap::setColorStates(*renderer, stage, TOP_MODULATE, TA_TEXTURE, TA_CURRENT);
    }
}

void UVBumpTexture::updateTextureTransform(int stage)
{
    // The colour-only path sets its MODULATE states once in applyStageStates; nothing needs
    // updating per frame.
    if (!renderer || !bumpAvailable)
        return;
    applyBumpMatrix(stage);
    if (sphereMapped)
        BumpMap::applySphereCoordinates(*renderer, stage, matrix);
}

void UVBumpTexture::resetStageStates(int stage)
{
    if (renderer)
        BumpMap::restoreStageStates(*renderer, stage, savedColorOp, sphereMapped);
}

void UVBumpTexture::activate(Renderer* renderer, int stage, RenderTexture* bump, RenderTexture* environment)
{
    if (!renderer)
        return;
    renderer->setTexture(stage, bump);
    // The environment always goes on the next stage, so stage + 1 must be a valid stage.
    renderer->setTexture(stage + 1, environment);
    BumpMap::setColorStates(*renderer, stage + 1, TOP_MODULATE, TA_TEXTURE, TA_CURRENT);
}
