#pragma once

#include "core/SmartPtr.h"
#include "effects/Effect24.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"

// The production's fifth section (note 7): the spike star on black, seen from Part3's five
// camera paths, stepped by note 12; note 14 adds the star's pulsing additive copy. It keeps
// the glow it is handed but never draws it.
class Part5 : public GlowSection {
public:
    enum { SHOT_COUNT = 5, CAMERA_NOTE = 12, PULSE_NOTE = 14 };

    explicit Part5(MainPart* owner);
    ~Part5() override;

    void init();
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    int getShot() const { return shot.shot; }
    Effect24* getSpikes() const { return spikes.get(); }

private:
    double partTime = 0.0;
    SmartPtr<Effect24> spikes;
    ShotCounter shot;
};
