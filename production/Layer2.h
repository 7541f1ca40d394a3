#pragma once

#include "core/SmartPtr.h"
#include "effects/Effect16.h"
#include "production/Layer.h"

// The production's subtractive spots: wraps Effect16 and hands it the smoothed value as its
// level, which runs the effect above 1e-7. Fed fader 11; its value never switches the layer,
// so it stays on from the owner's init on and the effect decides by the level.
class Layer2 : public Layer {
public:
    explicit Layer2(MainPart* owner);
    ~Layer2() override;

    // The effect made, initialised and stopped; value and shown 0.
    void init();
    // Keeps v; the active flag is left alone.
    void setValue(float v) { value = v; }
    // While on: the effect's update.
    void update(double dt) override;
    // Every call smooths shown; the frame's pass, while on, sets the effect's level and draws it.
    void render(EngineObject* requester, int pass) override;

    Effect16* getEffect() const { return effect.get(); }

private:
    SmartPtr<Effect16> effect;
};
