#pragma once

#include "core/Color.h"
#include "effects/common/Effect.h"

// The engine's fog: draws nothing, but switches linear vertex fog on with its colour and its
// near and far distances for everything drawn after it in the same pass. In the glow-source
// pass the fog colour is black, so fogged objects fade out of the glow image. On a device
// without vertex fog it requests nothing at all.
class Effect20 : public Effect {
public:
    explicit Effect20(Renderer* renderer);
    ~Effect20() override;

    // time 0, colour (0.3, 0.5, 0.6, 1), near 2000, far 3000.
    void init();
    // Passed to the device as they are, also near > far.
    void setNearFar(float nearDistance, float farDistance);
    Color getColor() const { return color; }
    void setColor(const Color& newColor) { color.set(newColor); }

    // Every pass: fog on, its colour (black in pass 4), linear per vertex, not by range, start
    // and end; stopped, only fog off.
    void render(EngineObject* requester, int pass) override;

    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float near = 0.0f;
    float far = 0.0f;
};
