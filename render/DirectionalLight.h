/*
 * A ColoredLight of the directional type; setDirection sends the new direction at once while the
 * light is on, and the default is (1, 0, 0).
 */
#pragma once

#include "core/Vector.h"
#include "render/ColoredLight.h"

class DirectionalLight : public ColoredLight {
public:
    explicit DirectionalLight(Renderer* renderer);

    void setDirection(Vector value) { change(direction, value); }

protected:
    void describe(platform::Light& light) const override;

private:
    Vector direction{1.0f, 0.0f, 0.0f};
};
