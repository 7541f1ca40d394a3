#pragma once

#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "render/DepthTarget.h"
#include "scene/MeshContainer.h"

// Shadows from one fixed light through a depth texture, in two steps the owner calls within
// its frame pass: renderDepth draws the running main part seen from the light into a
// 1024 x 1024 depth target (colour writes locked off), and renderShadowed draws it once more
// from the camera with the depth target projected on stage 0 and added onto the frame, so
// that what the light reaches gains its colour and what lies in shadow does not. Both ask for
// pass 32. A small marker scene ("light_marker") is then drawn at the light's place.
//
// The effect's own render draws nothing.
class Effect37 : public Effect {
public:
    enum { DEPTH_SIZE = 1024 };

    explicit Effect37(Renderer* renderer);
    ~Effect37() override;

    // The depth target, the marker scene with its timers and lights, the light's matrices and
    // the shadow bias. Without the marker scene the shadow steps still run, with no marker.
    void init();
    // Only while running and in pass 1 exactly.
    void renderDepth(Object* requester, int pass);
    void renderShadowed(Object* requester, int pass);
    void render(EngineObject* requester, int pass) override;

    // Light clip space to depth-texture coordinates for a target `width` texels wide: x and y
    // to 0..1 about the texel centre h = 0.5 / width + 0.5, z into the 24-bit depth range less
    // a bias of 400000.
    static Matrix shadowBiasFor(int width);
    // Camera space to depth-texture coordinates: camera x inverse(lightView) x
    // lightProjection x shadowBias.
    Matrix cameraToDepthTexture(const Matrix& camera) const;

    SmartPtr<DepthTarget> depth;
    Matrix lightView;
    Frustum lightFrustum;
    Matrix lightProjection;
    Matrix shadowBias;
    SmartPtr<MeshContainer> scene;
};
