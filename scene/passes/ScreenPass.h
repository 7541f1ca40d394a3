#pragma once

#include "core/Frustum.h"
#include "core/Matrix.h"
#include "render/RenderState.h"

class Renderer;

// The screen projection of the post effects and overlays: world and view identity (or the world
// at the camera) and the orthographic frustum left -1, bottom -1, right 1, top 1, near 1,
// far 1000 without aspect correction, under which ScreenQuad covers the bound target. Keeps
// the view and frustum it replaces so they can be put back.
class ScreenPass {
public:
    explicit ScreenPass(Renderer* renderer = nullptr) : renderer(renderer) {}
    void setRenderer(Renderer* newRenderer) { renderer = newRenderer; }

    static Frustum screenFrustum();

    // Keeps the view; world 0 and the view identity; keeps the frustum; the screen frustum.
    void begin();
    // World 0 = the camera, so the quad sits at the camera facing it (the view is left alone);
    // keeps the frustum; the screen frustum.
    void beginAtCamera();
    void restoreFrustum();
    void restoreView();

    // The glows' drawing states: LIGHTING off, ALPHABLENDENABLE as given with the two blend
    // factors, ZWRITEENABLE off, ZFUNC ALWAYS, defer mode 0 (each draw lands at once).
    void overlayStates(bool blending, int srcBlend = BLEND_ONE, int destBlend = BLEND_ONE);
    // The glows' restore: the kept frustum, ZWRITEENABLE TRUE, ZFUNC LESSEQUAL,
    // ALPHABLENDENABLE FALSE, defer mode 1, the kept view.
    void end();

    const Matrix& getKeptView() const { return keptView; }
    const Frustum& getKeptFrustum() const { return keptFrustum; }

private:
    Renderer* renderer;
    Matrix keptView;
    Frustum keptFrustum;
};
