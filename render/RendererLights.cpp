// The Renderer's lights and material.

#include "render/Renderer.h"

#include "platform/gfx/Device.h"
#include "render/Light.h"

namespace {

platform::ColorValue toDevice(const Color& c) { return platform::ColorValue{c.r, c.g, c.b, c.a}; }

} // namespace

void Renderer::setMaterial(const LightingMaterial& material)
{
    // The material is kept even with no device, so currentMaterial always holds the last request.
    currentMaterial = material;
    if (!device)
        return;
    platform::Material m{toDevice(material.diffuse), toDevice(material.ambient), toDevice(material.specular),
                         toDevice(material.emissive), material.power};
    device->setMaterial(&m);
}

void Renderer::disableLights()
{
    // Only occupied slots are touched; disabling does not call update, unlike enableLights.
    notify(RendererRequest::LIGHTS, 0, 0);
    for (int i = 0; i < lightSlots.getSize(); ++i)
        if (lightSlots[i])
            lightSlots[i]->setEnabled(false);
}

void Renderer::enableLights()
{
    notify(RendererRequest::LIGHTS, 0, 1);
    for (int i = 0; i < lightSlots.getSize(); ++i) {
        if (lightSlots[i]) {
            lightSlots[i]->setEnabled(true);
            lightSlots[i]->update();
        }
    }
}

void Renderer::updateLights()
{
    for (int i = 0; i < lightSlots.getSize(); ++i)
        if (lightSlots[i])
            lightSlots[i]->update();
}

// The lowest free slot is reused, and the light is appended only when none is free, so slot
// numbers stay stable while other lights come and go.
int Renderer::takeLightSlot(Light* light)
{
    int slot = -1;
    for (int i = 0; i < lightSlots.getSize() && slot < 0; ++i)
        if (!lightSlots[i])
            slot = i;
    if (slot < 0)
        slot = lightSlots.add(light);
    // This write is needed when a slot is reused; an appended slot already holds the light.
    lightSlots[slot] = light;
    notify(RendererRequest::LIGHT, slot, 1);
    return slot;
}

void Renderer::releaseLightSlot(int slot)
{
    // The observer is told even for a slot out of range, which the code then ignores.
    notify(RendererRequest::LIGHT, slot, 0);
    if (slot >= 0 && slot < lightSlots.getSize())
        lightSlots[slot] = nullptr;
}

Light* Renderer::getLightInSlot(int slot) const
{
    return slot >= 0 && slot < lightSlots.getSize() ? lightSlots[slot] : nullptr;
}
