/*
 * Multiplies a grey square with a patterned alpha onto the frame in several swaying copies; an
 * alpha test picks which part of the pattern shows. init fills the integer pattern, copies it into
 * the texture's alpha with grey colour bytes, and builds the square. update advances time while
 * the layer is on. render smooths shown on every call. In the frame's pass it sets multiplying
 * blend states and the test from alphaTest(shown), then draws each copy through copyMatrix over
 * the kept view.
 */
#include "production/Layer5.h"

#include "core/Image.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// The square's half side in eye space, and the grey the frame is multiplied by.
constexpr float kHalfSide = 0.7f;
constexpr float kGrey = 0.55f;

} // namespace

Layer5::Layer5(MainPart* owner) : Layer(owner) {}

Layer5::~Layer5()
{
    pattern.clear();
    patternTexture.release();
}

Layer5::AlphaTest Layer5::alphaTest(float s)
{
    // Example: shown 0.25 gives LESSEQUAL with 31 (0.25 x 0.5 x 255 = 31.875), and shown 0.75
    // gives GREATER with 63 (63.75).
    if (s < 0.5f)
        return AlphaTest{CMP_LESSEQUAL, int(s * 0.5f * 255.0f)};
    return AlphaTest{CMP_GREATER, int((s - 0.5f) * 255.0f)};
}

int Layer5::patternAt(int x, int y)
{
    const float a = 21.0f * float(x) / float(PATTERN_SIZE);
    const float b = 21.0f * float(y) / float(PATTERN_SIZE);
    const float s1 = std::sin(1.5f * b + 3.4f * a + std::cos(1.2f * b + 2.3f * a));
    const float c2 = std::cos(2.2f * b + 1.3f * a + std::sin(3.5f * b + 1.4f * a));
    // Maps the mean of two waves, each in -1..1, into 0..1.
    const float q = 0.5f * (0.5f * (s1 + c2) + 1.0f);
    const int half = PATTERN_SIZE / 2;
    const float dx = float(x - half) / float(PATTERN_SIZE);
    const float dy = float(y - half) / float(PATTERN_SIZE);
    // Example: the centre pixel (256, 256) has r = 0 and entry 0; the corner (0, 0) has r of about
    // 0.707, so its entry is at most about 46340.
    const float r = std::sqrt(dx * dx + dy * dy);
    return int(65535.0f * r * q);
}

Matrix Layer5::copyMatrix(int copy, float t, const Matrix& view)
{
    const float a = float(copy) / 3.0f;
    Matrix scale;
    scale.scaleGlobal(1.0f + 0.2f * float(copy));
    Matrix aboutX, aboutY;
    aboutX.rotationX(0.4f * std::sin(t + a));
    aboutY.rotationY(0.4f * std::cos(t + a));
    return scale * aboutX * aboutY * view;
}

void Layer5::init()
{
    Renderer* renderer = getRenderer();
    screen.setRenderer(renderer);
    time = 0.0;
    quad.build(renderer, 1);
    quad.resetCorners(kHalfSide);
    quad.rebuild();

    value = 0.0f;
    shown = 0.0f;
    patternWidth = PATTERN_SIZE;
    patternHeight = PATTERN_SIZE;
    pattern.setSize(pattern.getSize() + patternWidth * patternHeight);
    for (int y = 0; y < patternHeight; ++y)
        for (int x = 0; x < patternWidth; ++x)
            pattern[y * patternWidth + x] = patternAt(x, y);

    patternTexture = renderer->createTexture();
    patternTexture->create(patternWidth, patternHeight, false, defaultTextureFormat);
    if (SmartPtr<Image> top = patternTexture->getImage(0)) {
        // 0.55 x 255 + 0.5 = 140.75, which truncates to the byte 140.
        const std::uint32_t grey = std::uint32_t(kGrey * 255.0f + 0.5f);
        // Both loops are bounded by the pattern and the image, so a smaller top level is filled
        // only where both exist.
        for (int y = 0; y < std::min(patternHeight, top->getHeight()); ++y)
            for (int x = 0; x < std::min(patternWidth, top->getWidth()); ++x) {
                // Dividing by 65536 turns the 16.16 entry into an alpha in 0..1, and the clamp
                // keeps it in that range.
                const float alpha = std::clamp(float(pattern[y * patternWidth + x]) / 65536.0f, 0.0f, 1.0f);
                top->getPixels()[y * top->getWidth() + x] =
                    std::uint32_t(alpha * 255.0f + 0.5f) << 24 | grey << 16 | grey << 8 | grey;
            }
    }
    patternTexture->finalize();
}

void Layer5::update(double dt)
{
    if (active)
        time += dt;
}

void Layer5::render(EngineObject*, int pass)
{
    // Smoothing runs before the early return, so shown follows the value in every pass and while
    // the layer is off.
    smoothShown();
    if (!active || pass != PASS_FRAME || !quad.isBuilt())
        return;
    Renderer* renderer = getRenderer();
    screen.beginAtCamera();
    const Matrix view = screen.getKeptView();
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_ALPHATESTENABLE, 1);
    // The frame times the texture's grey where the pattern passes the test.
    renderer->setRenderState(RS_SRCBLEND, BLEND_ZERO);
    // With source ZERO and destination SRCCOLOR, each passing pixel becomes the frame times the
    // texture's grey; alpha matters only to the test.
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    const AlphaTest test = alphaTest(shown);
    renderer->setRenderState(RS_ALPHAREF, std::uint32_t(test.reference));
    renderer->setRenderState(RS_ALPHAFUNC, std::uint32_t(test.function));
    renderer->setDeferMode(0);
    renderer->setTexture(0, patternTexture.get());
    for (int i = 0; i < COPIES; ++i) {
        // Each copy replaces the object transform; copy 4 is scaled by 1.8.
        renderer->setObjectTransform(copyMatrix(i, float(time), view), 0);
        quad.draw();
    }
    screen.restoreFrustum();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setDeferMode(1);
}
