#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect2.h"
#include "effects/Effect20.h"
#include "effects/Effect33.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"
#include "scene/passes/SkyBox.h"

// The production's second section (note 2): forty spiral tubes inside a sky box, in fog, seen
// from a camera that circles them on one of five paths, with the glow. Note 12 steps the path,
// note 14 lifts the fog while held, note 16 shows a bump-textured flowing overlay while held.
class Part2 : public GlowSection {
public:
    enum { SHOT_COUNT = 5, CAMERA_NOTE = 12, NO_FOG_NOTE = 14, OVERLAY_NOTE = 16 };

    explicit Part2(MainPart* owner);
    ~Part2() override;

    // The sky box, the overlay, the fog and the tubes, all but the sky box stopped.
    void init();
    // The clock, then the overlay, the fog and the tubes.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // The eye of path shot at time t; the camera looks at the origin.
    static Vector eye(int shot, float t);

    double getTime() const { return partTime; }
    int getShot() const { return shot.shot; }
    SkyBox* getSkyBox() const { return skyBox.get(); }
    Effect2* getOverlay() const { return background.get(); }
    Effect20* getFog() const { return fog.get(); }
    Effect33* getSpirals() const { return spirals.get(); }

private:
    double partTime = 0.0;
    SmartPtr<SkyBox> skyBox;
    SmartPtr<Effect2> background;
    SmartPtr<Effect20> fog;
    SmartPtr<Effect33> spirals;
    ShotCounter shot;
};
