#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect12.h"
#include "effects/Effect20.h"
#include "effects/Effect34.h"
#include "effects/Effect36.h"
#include "production/ShotCounter.h"
#include "render/Part.h"

// Section 11 of the production (note 8): a camera circling inside a fogged room whose six
// walls are one wall of 24 x 24 "tronic" boxes rippling in depth, placed six times and
// wobbling; inside, the kaleidoscope of a loaded object (Effect12: "kaleidoscope" while note 16
// is held, else the second object asset) and a thousand line trails (Effect36) unless note 14
// is held. Letting go of note 12 cuts to the next of five shots. The wall is appended once per
// run (sectionRunState.buildWall), then only moved. No glow.
class Part11 : public Part {
public:
    enum { SHOT_COUNT = 5, WALL_SIDE = 24, WALL_BOXES = WALL_SIDE * WALL_SIDE, ROOM_WALLS = 6 };
    static constexpr float kBoxSize = 80.0f;
    static constexpr float kRoomHalf = 1920.0f;
    static constexpr float kFogNear = 1920.0f;
    static constexpr float kFogFar = 3600.0f;

    explicit Part11(MainPart* owner);
    // The members go in reverse order.
    ~Part11() override;

    // The two kaleidoscopes, the fog, the wall's box set (empty), the trails, shot 0.
    void init();
    // update(0); the kaleidoscope, the object and the trails (pass 1); then the section
    // (pass 1), which builds the wall.
    void precache();
    // The clock and the effects but the fog.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    int getShot() const { return shots.shot; }
    Effect12* getObjectEffect() const { return objectEffect.get(); }
    Effect12* getKaleidoEffect() const { return kaleidoEffect.get(); }
    Effect34* getWall() const { return effect34.get(); }
    Effect36* getTrails() const { return effect36.get(); }
    Effect20* getFog() const { return fog.get(); }

    // --- The room, plain functions ---
    // The eye of shot 0..4 at part time t.
    static Vector eye(int shot, float t);
    // Box (column i, row j) of the wall at part time t: a 160 grid from -1920, rippling in z.
    static Vector wallBox(int i, int j, float t);
    // The wobble of the whole room at part time t: about x, then about y.
    static Matrix wobble(float t);
    // Wall k (0..5) of the room under the wobble: pushed out to ROOM_HALF, then turned to its
    // side (four about y, then two about x).
    static Matrix roomWall(const Matrix& wobble, int wall);

private:
    // Appends the 576 boxes on the run's first call, moves them on every later one.
    void placeWall(float t);

    double partTime = 0.0;
    SmartPtr<Effect12> objectEffect;
    SmartPtr<Effect12> kaleidoEffect;
    SmartPtr<Effect34> effect34;
    SmartPtr<Effect36> effect36;
    SmartPtr<Effect20> fog;
    ShotCounter shots;
};
