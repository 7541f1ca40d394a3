#pragma once

#include "core/Array.h"
#include "core/Image.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// A drifting cloud sheet: one 5000 x 5000 quad at height 100 carrying four generated noise
// textures at once, one per stage, each at its own scale and scrolling at its own speed. The
// layers multiply, the product is alpha-tested and then blended over the frame. Drawn in the
// frame pass only.
class Effect39 : public Effect {
public:
    enum { LAYER_COUNT = 4, NOISE_SIZE = 128 };

    // Where layer i's texture window lies along v at time t: from start x scale to
    // (start + 1) x scale, across a width of scale in u.
    struct LayerWindow {
        float start; // s = (20 i + 0.3) t / 1200
        float scale; // k = i + 0.1
    };

    explicit Effect39(Renderer* renderer);
    ~Effect39() override;

    // The quad with one coordinate set per layer, and the four noise textures.
    void init();
    // While running, in pass 1 exactly.
    void render(EngineObject* requester, int pass) override;

    static LayerWindow layerWindow(int layer, float t);
    // Blur passes of layer i: (4 - i) x 4 + 1.
    static int blurPasses(int layer);
    // One blur pass of the alpha of a square power-of-two image: each alpha becomes the sum of
    // its eight neighbours' (wrapping around the edges) divided by 8, truncated; red, green and
    // blue stay. `scratch` has the image's size.
    static void blurAlpha(Image& image, Image& scratch);
    // Level 0 of a layer: grey g = 0.9 .. 1 and alpha r^3 x 50 clamped to 1, two random draws
    // per pixel in that order, row by row.
    static void fillNoise(Image& image);

    SmartPtr<Mesh> mesh;
    Array<SmartPtr<Texture>, LAYER_COUNT> layers;
    float height = 100.0f;
    float extentX = 2500.0f;
    float extentZ = 2500.0f;
};
