#pragma once

#include "core/Image.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"
#include "effects/common/GridMesh.h"
#include "effects/common/ScreenOverlay.h"

class Mesh;
class Texture;

// A full-screen image that fades in patch by patch in the order a grey mask dictates: a
// 50 x 50 grid carries the image; one blend amount against each vertex's mask value sets how
// bright the vertex is, and vertices not fully in circle their texture coordinates, so the
// image swims into place. Added to the picture.
class Effect11 : public Effect {
public:
    explicit Effect11(Renderer* renderer);
    ~Effect11() override;

    // The mask scaled to 51 x 51 (one pixel per grid vertex, row by row), the 50 x 50 grid at
    // view depth 50 with its dynamic display, the image from the texture manager; time 0.
    void init(const String& textureName, const String& maskName);
    // Each vertex's level and wobble for this amount (0: only the mask's white shows, 1: the
    // mask's own brightness, 2 and more: the whole image at rest).
    void setBlend(float amount);

    // Passes 1 and 16, while running: the grid added in view space.
    void render(EngineObject* requester, int pass) override;

    // A vertex's brightness: mask - 1 + amount, clamped to 0..1 (mask in 0..1).
    static float level(float mask, float amount);
    // Texture coordinates of vertex (column i, row j) at that level and time: the rest
    // position plus a circle of radius (1 - level) cells, phase 3 time + k / 9, k = 3 j + i.
    struct Coordinates {
        float u, v;
    };
    Coordinates wobble(int column, int row, float vertexLevel) const;

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    // Cells, extent, view depth and texture repeats of the grid.
    GridDesc grid;
    bool meshDirty = false;
    // (grid.columns + 1) x (grid.rows + 1) pixels, one per vertex in vertex order; its blue byte counts.
    SmartPtr<Image> mask;

private:
    ScreenOverlay overlay;
};
