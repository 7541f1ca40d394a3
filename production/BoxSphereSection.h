#pragma once

#include "core/Color.h"
#include "core/Vector.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"

class Effect34;

// The common frame of the two sections that fill space with textured boxes scattered on a
// sphere and watch them from a camera circling the origin (Part7 and Part8): the clock and
// the update of the two effects, the four shots stepped by presses of note 12, the clear, and
// the glow laid over the picture. Each section makes its two effects in its init and draws
// them in drawEffects.
class BoxSphereSection : public GlowSection {
public:
    enum { BOX_COUNT = 600, SHOT_COUNT = 4 };
    static constexpr float kSphereRadius = 1400.0f;
    static constexpr float kBoxSize = 110.0f;

    ~BoxSphereSection() override;

    // The clock, then the two effects in the section's order.
    void update(double dt) override;
    // Every pass: lights off and the shot step; odd passes and 16 set the camera; every pass
    // clears and draws the effects (the others with the last camera); odd passes and 16 add
    // the glow.
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    int getShot() const { return shots.shot; }
    const Color& getClearColor() const { return clearColor; }

    // --- Placement, plain functions ---
    // A box centre on the sphere for the angles a and b.
    static Vector boxCentre(float a, float b);
    // The circling camera's eye in shot 0..3 at part time t.
    static Vector circlingEye(int shot, float t);
    // The eye this section uses (the circling one unless the section fixes a shot).
    virtual Vector eye(int shot, float t) const;

protected:
    BoxSphereSection(MainPart* owner, const Color& clearColor);

    // The clock and the shots back to their start; the effects to update, in order.
    void start(EngineObject* first, EngineObject* second);
    // BOX_COUNT boxes of BOX_SIZE on the sphere: for each, a and then b drawn as
    // randomUnit() x 2 pi.
    static void scatterBoxes(Effect34& boxes);
    virtual void drawEffects(EngineObject* requester, int pass) = 0;

    double partTime = 0.0;

private:
    Color clearColor;
    ShotCounter shots;
    // Held by the section's own members.
    EngineObject* updated[2] = {};
};
