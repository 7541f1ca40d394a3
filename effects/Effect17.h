#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/UVBumpTexture.h"
#include "scene/mesh/Mesh.h"

// A horizontal water plane of 5000 x 5000 units that follows the camera and bobs with time.
// Each frame or layer pass first has the running main part draw the scene (pass 2) into a
// 512 x 512 target, seen from below the plane at the distance where the plane fills the
// camera's width; that picture is laid on the plane through a UV bump map whose 2 x 2 matrix
// turns with time, over the texture "WATER", and blended onto the frame (ONE, SRCCOLOR).
//
// The target is never cleared: the pass-2 draw decides its content.
class Effect17 : public Effect {
public:
    enum { TARGET_SIZE = 512 };

    explicit Effect17(Renderer* renderer);
    ~Effect17() override;

    // The plane (three coordinate sets: the water, the bump map 30 times, the picture flipped
    // in v), the water texture, the bump map from the picture "BUMP" and the target.
    void init();
    // While running, in passes 1 and 16.
    void render(EngineObject* requester, int pass) override;

    // Refills the bump map's coordinates (set 1): scrolled one repeat a second and moved with
    // the eye, given in the plane's own frame (x, -z, height).
    void updateBumpCoordinates(Vector eye);
    // The bump matrix entries at time t: amount x (sin 2t, cos 2t, sin(2t + pi/8), cos(2t + pi/8)).
    static void bumpMatrixAt(float t, float amount, float entries[4]);
    // The plane's height at time t: -50 sin t - 150.
    static float heightAt(double t);

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    SmartPtr<UVBumpTexture> bump;
    SmartPtr<RenderTarget> target;
    float halfSize = 2500.0f;
    int rows = 1;
    int columns = 1;
    float bumpRepeat = 30.0f;
    float bumpAmount = 0.05f;
};
