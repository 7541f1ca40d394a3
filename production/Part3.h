#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect20.h"
#include "effects/Effect21.h"
#include "effects/Effect3.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "scene/passes/SkyBox.h"

// The production's third section (note 4): a funnel tunnel in a sky box under fog, lit by a
// strong light along +z, with a torus ring while note 14 is held, and the glow. Note 12 steps
// the camera path (the paths Part5 flies too), note 15 stops the tunnel while held, note 16
// leaves out the fog and the sky box while held.
class Part3 : public GlowSection {
public:
    enum { SHOT_COUNT = 5, CAMERA_NOTE = 12, TORUS_NOTE = 14, STOP_NOTE = 15, BARE_NOTE = 16 };

    explicit Part3(MainPart* owner);
    ~Part3() override;

    // The sky box, fog and tunnel (stopped), the torus (running), the light and the ambient
    // light in the production's clear colour.
    void init();
    // The clock, the torus, the tunnel.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;
    // While loading, the torus is drawn once too (otherwise it only shows on its note).
    void precache();

    // The eye of path shot at time t; the camera looks at the origin.
    static Vector eye(int shot, float t);

    double getTime() const { return partTime; }
    int getShot() const { return shot.shot; }
    SkyBox* getSkyBox() const { return skyBox.get(); }
    Effect3* getTorus() const { return torus.get(); }
    Effect21* getTunnel() const { return tunnel.get(); }
    Effect20* getFog() const { return fog.get(); }
    DirectionalLight* getLight() const { return light.get(); }
    AmbientLight* getAmbient() const { return ambient.get(); }

private:
    double partTime = 0.0;
    SmartPtr<SkyBox> skyBox;
    SmartPtr<Effect3> torus;
    SmartPtr<Effect21> tunnel;
    SmartPtr<Effect20> fog;
    SmartPtr<DirectionalLight> light;
    SmartPtr<AmbientLight> ambient;
    ShotCounter shot;
};
