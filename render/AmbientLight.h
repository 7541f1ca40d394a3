#pragma once

#include "core/Color.h"
#include "render/Light.h"

// Not a device light: while enabled its colour is the ambient render state.
class AmbientLight : public Light {
public:
    AmbientLight(Renderer* renderer, const Color& color);

    void setColor(Color newColor);
    Color& getColor() { return color; }

protected:
    void describe(platform::Light& light) const override;

private:
    Color color;
};
