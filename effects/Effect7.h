#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect7Plane.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// Picture planes of 200 x 120 that home in on the camera: every 128 steps of 1/60 s a plane
// with one of three pictures (chosen at random) is released, steers towards the translation
// of the current view matrix, faces along its flight and vanishes after 300 steps; freed
// slots are reused, so at most three planes exist. Drawn additively.
class Effect7 : public Effect {
public:
    enum { RELEASE_EVERY = 128, LIFETIME = 300 };

    explicit Effect7(Renderer* renderer);
    ~Effect7() override;

    // The settings, the shared quad (two-sided, grey) and the three pictures.
    void init();
    // While running: time += dt, then as many whole steps as fit since the last one; the
    // remainder carries over.
    void update(double dt) override;
    // While running, in passes 1, 4, 8 and 16.
    void render(EngineObject* requester, int pass) override;

    // A plane at position flying along direction (normalised) with that picture, in the
    // first empty slot (the list grows by one when there is none). Returns its slot.
    int addPlane(const Vector& position, const Vector& direction, const SmartPtr<Texture>& picture);
    // One simulation step: a release every 128 steps, every plane steered to the view's
    // translation, planes older than 300 steps released.
    void step();
    int getPlaneCount() const;

    SmartPtr<Mesh> mesh;
    // Effect time up to which steps were made.
    double lastStepTime = 0.0;
    // 1/60 s as a float.
    double stepLength = double(1.0f / 60.0f);
    float halfWidth = 100.0f;
    float halfHeight = 60.0f;
    // Distance per step per unit of velocity.
    float speed = 3.0f;
    // Share of the velocity turned towards the target per step.
    float steering = 0.03f;
    // Empty slots are null and reused.
    Array<SmartPtr<Effect7Plane>> planes;
    int stepCount = 0;
    Array<SmartPtr<Texture>> textures;
};
