/*
 * Stores an ambient colour and writes it as the renderer's ambient render state.
 */
#include "render/AmbientLight.h"

#include "render/Renderer.h"

AmbientLight::AmbientLight(Renderer* owner, const Color& initial) : Light(owner, TYPE_AMBIENT), color(initial) {}

void AmbientLight::setColor(Color newColor)
{
    color = newColor;
    update();
}

void AmbientLight::describe(platform::Light&) const
{
    // Skipped without a renderer or while RS_AMBIENT is locked. The platform light is left
    // untouched.
    if (renderer && renderer->isStateChangeable(RS_AMBIENT))
        renderer->setRenderState(RS_AMBIENT, color.getARGB());
}
