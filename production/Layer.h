#pragma once

#include "render/Part.h"

#include <cstdint>

class Renderer;

// The common shape of the production's image layers: a section-like part drawn over the
// current section, switched on and off through setActive and fed one value per frame by its
// owner. Each layer decides how its value switches it (its own setValue) and in which passes
// it draws.
class Layer : public Part {
public:
    explicit Layer(MainPart* owner);
    ~Layer() override;

    virtual void setActive(bool on);
    bool isActive() const { return active; }
    // The value last given.
    float getValue() const { return value; }
    // The smoothed value the layer draws with (the layers that smooth).
    float getShown() const { return shown; }

    // The layers' switching threshold: the single-precision 1e-7 widened to double, against
    // the value widened to double (so the float 1e-7 itself is on).
    static bool reachesThreshold(float v);
    // One step of the layers' smoothing: halfway from shown to the value.
    static float smoothed(float shown, float target);

protected:
    // The usual setValue: setActive(reachesThreshold(v)) through the virtual slot, then keeps v.
    void setValueSwitched(float v);
    // One smoothing step of shown towards the value: the smoothing layers take it in every
    // render call, whatever the pass.
    void smoothShown() { shown = smoothed(shown, value); }
    // A texture stage's magnification filter, then its minification and mip filters (set
    // alike): the layers that draw text or blocks sharp switch them and put linear back.
    static void setStageFilters(Renderer* renderer, int stage, std::uint32_t mag, std::uint32_t minAndMip);

    bool active = false;
    float value = 0.0f;
    float shown = 0.0f;
};
