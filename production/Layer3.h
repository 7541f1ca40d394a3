#pragma once

#include "effects/common/ScreenOverlay.h"
#include "scene/passes/ScreenQuad.h"
#include "production/Layer.h"

// The production's flash: a grey of the smoothed value added over the whole frame (so the
// frame gains shown in red, green and blue, saturating at white). Fed fader 12, on from 1e-7.
class Layer3 : public Layer {
public:
    explicit Layer3(MainPart* owner);
    ~Layer3() override;

    // The white screen quad (one texture layer) with its display; value and shown 0.
    void init();
    // On from 1e-7 (through setActive), then keeps v.
    void setValue(float v) { setValueSwitched(v); }
    // The flash depends on the value alone.
    void update(double dt) override;
    // Every call smooths shown; the frame's pass adds the grey while on.
    void render(EngineObject* requester, int pass) override;

    const ScreenQuad& getQuad() const { return quad; }

private:
    ScreenQuad quad;
    ScreenOverlay overlay{nullptr};
};
