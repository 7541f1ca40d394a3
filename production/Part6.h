#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect20.h"
#include "effects/Effect23.h"
#include "effects/Effect9.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"

// The production's sixth section (note 9): the metaballs floating inside the fogged spike
// tunnel, seen from one of four fixed eyes on the tunnel's axis (note 12 cuts to the next),
// with the glow. The frame shows the fog colour behind them, the glow and layer images black.
class Part6 : public GlowSection {
public:
    enum { SHOT_COUNT = 4, CAMERA_NOTE = 12 };

    explicit Part6(MainPart* owner);
    ~Part6() override;

    // The metaballs, the fog (its defaults) and the spike tunnel, all running.
    void init();
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // The eye of shot: on the z axis, looking at the origin.
    static Vector eye(int shot);

    double getTime() const { return partTime; }
    int getShot() const { return shot.shot; }
    Effect9* getMetaballs() const { return effect9.get(); }
    Effect20* getFog() const { return fog.get(); }
    Effect23* getTunnel() const { return effect23.get(); }

private:
    double partTime = 0.0;
    SmartPtr<Effect9> effect9;
    SmartPtr<Effect20> fog;
    SmartPtr<Effect23> effect23;
    ShotCounter shot;
};
