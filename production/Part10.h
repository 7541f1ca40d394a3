#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect18.h"
#include "effects/Effect32.h"
#include "effects/Effect34.h"
#include "production/ShotCounter.h"
#include "render/Part.h"

#include <cstdint>

// Section 10 of the production (note 6): a tunnel of 2000 small "tronic3" boxes with a diamond
// cross-section streaming towards a fixed camera on black; letting go of note 12 cuts to the
// next of four fixed eyes. Note 14 adds the sphere in the pierced box (Effect32), note 16 the
// branch bolts (Effect18), shaken to a new random offset at every render call. No glow.
class Part10 : public Part {
public:
    enum { BOX_COUNT = 2000, SHOT_COUNT = 4, SIDES = 4 };
    static constexpr float kBoxSize = 10.0f;

    explicit Part10(MainPart* owner);
    // The boxes, the spheres, then the branches.
    ~Part10() override;

    // The branches, the spheres, the tunnel (8000 random draws), shot 0.
    void init();
    // update(0), the spheres (pass 1), then the section (pass 1).
    void precache();
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    int getShot() const { return shots.shot; }
    Effect18* getBranches() const { return effect18.get(); }
    Effect32* getSpheres() const { return effect32.get(); }
    Effect34* getTunnel() const { return effect34.get(); }
    float getTunnelScale() const { return tunnelScale; }
    int getTunnelSegments() const { return tunnelSegments; }

    // --- The tunnel, plain functions ---
    // A box of one tunnel copy before scaling: (X, Y) on edge `side` of the diamond with
    // corners (+-0.5, 0) and (0, +-0.5) at r along it; Z = segment + d cubed.
    static Vector tunnelPoint(float r, float d, int side, int segment);
    // Where the middle copy starts at part time t: falls from segments x scale - 300 to -300
    // every 7 s.
    float tunnelBase(float t) const;
    // The fixed eye of shot 0..3.
    static Vector eye(int shot);

private:
    double partTime = 0.0;
    SmartPtr<Effect18> effect18;
    SmartPtr<Effect32> effect32;
    SmartPtr<Effect34> effect34;
    float tunnelScale = 400.0f;
    std::int32_t tunnelSegments = 4;
    ShotCounter shots;
};
