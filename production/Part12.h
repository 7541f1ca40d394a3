#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect1.h"
#include "effects/Effect4.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"
#include "render/DirectionalLight.h"

// The production's twelfth section (note 10): the drifting plane lattice, then four pointer
// trails lit by a red, a green and a blue light along the three axes, on black, seen by a
// camera that circles the origin slowly; letting note 12 go cuts to the next of five shots.
// With the glow.
//
// The trails advance in render, not in update: update only keeps the last step, and every
// render call applies it, so they move twice in a frame drawn again for the glow or a layer
// and stand still while another section is shown.
class Part12 : public GlowSection {
public:
    enum { POINTER_COUNT = 4, LIGHT_COUNT = 3, SHOT_COUNT = 5, CAMERA_NOTE = 12 };

    explicit Part12(MainPart* owner);
    ~Part12() override;

    // The lattice; the trails with phases 0, 0.25, 0.5 and 0.75; the three lights, set up and on.
    void init();
    // The clock and the lattice; the step is kept for the trails.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // The eye of shot at time t (the circle runs on u = t / 7); the camera looks at the origin.
    static Vector eye(int shot, float t);

    double getTime() const { return partTime; }
    float getLastStep() const { return lastStep; }
    int getShot() const { return shot.shot; }
    Effect1* getLattice() const { return effect1.get(); }
    int getPointerCount() const { return pointers.getSize(); }
    Effect4* getPointer(int i) const { return pointers[i].get(); }
    int getLightCount() const { return lights.getSize(); }
    DirectionalLight* getLight(int i) const { return lights[i].get(); }

private:
    double partTime = 0.0;
    SmartPtr<Effect1> effect1;
    Array<SmartPtr<Effect4>> pointers;
    Array<SmartPtr<DirectionalLight>> lights;
    float lastStep = 0.0f;
    ShotCounter shot;
};
