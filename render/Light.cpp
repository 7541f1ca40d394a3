/*
 * Enabling takes a slot from the Renderer and sends the light; sending writes a device light for
 * spot, point and directional types, while the ambient type leaves the work to describe. Disabling
 * undoes the device state and returns the slot.
 */
#include "render/Light.h"

#include "core/Color.h"
#include "platform/gfx/Device.h"
#include "render/Renderer.h"

#include <cfloat>
#include <cmath>

Light::Light(Renderer* owner, int lightType) : renderer(owner), type(lightType) {}

Light::~Light()
{
    if (enabled)
        freeSlot();
}

void Light::setEnabled(bool on)
{
    if (on && !enabled) {
        // The slot comes first because send does nothing while slot is negative; enabled is set
        // only after sending.
        slot = renderer ? renderer->takeLightSlot(this) : -1;
        send();
        enabled = true;
    } else if (!on && enabled) {
        freeSlot();
        slot = -1;
        enabled = false;
    }
}

void Light::update()
{
    if (enabled)
        send();
}

void Light::describe(platform::Light&) const {}

void Light::send()
{
    if (!renderer || slot < 0)
        return;
    platform::Device* device = renderer->getDevice();
    if (type == TYPE_AMBIENT) {
        platform::Light unused{};
        describe(unused); // ambient lights write the render state themselves
        return;
    }
    if (!device)
        return;
    if (type == TYPE_SPOT || type == TYPE_POINT || type == TYPE_DIRECTIONAL) {
        device->lightEnable(uint32_t(slot), false);
        platform::Light light{};
        light.type = type == TYPE_DIRECTIONAL ? platform::LightType::Directional
                     : type == TYPE_POINT     ? platform::LightType::Point
                                              : platform::LightType::Spot;
        // Defaults are written before describe, so a subclass's describe overrides just the fields
        // it sets.
        light.range = std::sqrt(FLT_MAX - 23.0f);
        light.falloff = 1.0f;
        light.theta = 0.0f;
        light.phi = 1.0f;
        describe(light);
        device->setLight(uint32_t(slot), &light);
    }
    device->lightEnable(uint32_t(slot), true);
}

void Light::freeSlot()
{
    if (!renderer)
        return;
    if (type == TYPE_AMBIENT) {
        if (renderer->isStateChangeable(RS_AMBIENT))
            renderer->setRenderState(RS_AMBIENT, 0);
    } else if (renderer->getDevice() && slot >= 0) {
        renderer->getDevice()->lightEnable(uint32_t(slot), false);
    }
    // Returned even after the device light was switched off, and for ambient lights too.
    renderer->releaseLightSlot(slot);
}
