#pragma once

#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/Effect11.h"
#include "production/Layer.h"

// One full-screen picture over the production, faded in cell by cell by Effect11 under the
// mask "einblend1": the logo (blended, added to the frame) and the end screen (opaque: the
// effect's blending is locked off, so the picture covers the frame). The shown amount follows
// the value by halves at every render call.
class LayerBitmap : public Layer {
public:
    explicit LayerBitmap(MainPart* owner);
    ~LayerBitmap() override;

    // The effect with the picture textureName and the mask; value and shown amount 0.
    void init(const String& textureName, bool blended);
    // On from 1e-7 (through setActive), then keeps v.
    void setValue(float v) { setValueSwitched(v); }
    // While on: the effect's clock.
    void update(double dt) override;
    // Every call moves the shown amount; the frame's pass draws while on.
    void render(EngineObject* requester, int pass) override;

    bool isBlended() const { return blended; }
    Effect11* getEffect() const { return effect.get(); }

private:
    SmartPtr<Effect11> effect;
    bool blended = true;
};
