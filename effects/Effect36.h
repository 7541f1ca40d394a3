#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect36Object.h"

// A thousand glowing line trails whose heads wander over a sphere of radius 500, held in one
// Effect36Object. Its clock runs at two thirds of real time. Drawn while running in passes 1,
// 16 and any pass with the glow bit (4); the lines show in 1 and 16 and move once per pass-1
// render.
class Effect36 : public Effect {
public:
    explicit Effect36(Renderer* renderer);
    ~Effect36() override;

    void init();
    // While running, time += dt / 1.5.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    Array<SmartPtr<Effect36Object>> objects;
    // The identity: nothing changes it.
    Matrix transform;
};
