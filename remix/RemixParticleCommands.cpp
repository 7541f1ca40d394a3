#include "remix/RemixParticleCommands.h"

// Sections:
//   1. the particle settings
//   2. emitters and fields, bound to scene nodes for exactly the command's duration
//   3. the scene lights

#include "remix/ASCommand.h"
#include "remix/RemixCommandArgs.h"
#include "remix/Remix.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneLight.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OneSpot.h"

#include <algorithm>

namespace remixParticleCommands {

namespace {

// The particle system of the running remix, or null.
Effect48* particleSystem()
{
    return currentRemix ? currentRemix->particles.get() : nullptr;
}

// The scene parameter 0 names (a number that names none is reported once and gives null).
MeshContainer* sceneOf(const RemixCommandArgs& args)
{
    RemixScene* scene = args.scene(0);
    return scene ? scene->scene.get() : nullptr;
}

// The node named by parameter 1 in that scene; a name the scene lacks is reported by the
// look-up and gives null too.
SmartPtr<OneMesh> nodeOf(const RemixCommandArgs& args)
{
    MeshContainer* scene = sceneOf(args);
    return scene ? scene->getOneMeshByName(args.text(1)) : SmartPtr<OneMesh>();
}

SmartPtr<OneLight> lightOf(const RemixCommandArgs& args)
{
    MeshContainer* scene = sceneOf(args);
    return scene ? scene->getOneLightByName(args.text(1)) : SmartPtr<OneLight>();
}

// Omni and spot lights take an attenuation; the others have none.
void setAttenuation(OneLight& light, const Vector& attenuation)
{
    if (light.getType() == OneLight::TYPE_OMNI) {
        if (auto* omni = dynamic_cast<OneOmni*>(&light))
            omni->setAttenuation(attenuation);
    } else if (light.getType() == OneLight::TYPE_SPOT) {
        if (auto* spot = dynamic_cast<OneSpot*>(&light))
            spot->setAttenuation(attenuation);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Particle settings

void enableParticles(ASCommand*, float t)
{
    if (Effect48* particles = particleSystem())
        particles->setRunning(RemixCommandArgs::inWindow(t));
}

void animateParticleSize(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (particles && RemixCommandArgs::inWindow(t))
        particles->sizeFactor = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateParticleColor(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (!particles || !RemixCommandArgs::inWindow(t))
        return;
    particles->setColor(RemixCommandArgs(command).lerpColor(0, t));
}

void animateNewtonConst(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (!particles)
        return;
    // Outside its window the constant is the system's own again.
    particles->newtonConstant = RemixCommandArgs::inWindow(t) ? RemixCommandArgs(command).lerp(0, 1, t) : 0.0981f;
}

void setParticleRenderType(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (particles && RemixCommandArgs::inWindow(t))
        particles->renderType = RemixCommandArgs(command).rounded(0);
}

void animateParticleMoveSpeed(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (!particles)
        return;
    // Outside the window clamped, so that the start leaves the first value and the end the last.
    const float u = RemixCommandArgs::inWindow(t) ? t : std::min(std::max(t, 0.0f), 1.0f);
    particles->timeScale = RemixCommandArgs(command).lerp(0, 1, u);
}

void setParticleTexture(ASCommand* command, float t)
{
    Effect48* particles = particleSystem();
    if (!particles || !RemixCommandArgs::inWindow(t))
        return;
    const RemixImageContainer* layer = RemixCommandArgs(command).layer(0);
    if (!layer || layer->imageNr < 0 || layer->imageNr >= layer->images.getSize())
        return;
    // A counted reference: a reload of the layers may drop the layer's while it is drawn.
    particles->texture = layer->images[layer->imageNr];
}

void clearParticles(ASCommand*, float)
{
    Effect48* particles = particleSystem();
    if (particles && currentRemix->startCrossed)
        particles->clearParticles();
}

// ---------------------------------------------------------------------------------------------
// 2. Emitters and fields: added in the window (an adder keeps a node's first record), removed
// outside it; the node is looked up in both branches.

namespace {

// The shape of the commands that bind to a node: the node looked up in both branches, bound
// by `add` inside the window and unbound by `remove` outside it.
template <class Add, class Remove>
void bindForWindow(ASCommand* command, float t, Add add, Remove remove)
{
    Effect48* particles = particleSystem();
    if (!particles)
        return;
    const RemixCommandArgs args(command);
    const SmartPtr<OneMesh> node = nodeOf(args);
    if (!node)
        return;
    if (RemixCommandArgs::inWindow(t))
        add(*particles, node, args);
    else
        remove(*particles, node);
}

// Speed and rate: only inside the window, only on a bound emitter.
template <class Set>
void tuneEmitter(ASCommand* command, float t, Set set)
{
    Effect48* particles = particleSystem();
    if (!particles || !RemixCommandArgs::inWindow(t))
        return;
    const RemixCommandArgs args(command);
    const SmartPtr<OneMesh> node = nodeOf(args);
    if (node)
        set(*particles, node, args.lerp(2, 3, t));
}

using Node = SmartPtr<OneMesh>;

} // namespace

void setParticleEmitter(ASCommand* command, float t)
{
    bindForWindow(
        command, t, [](Effect48& p, const Node& node, const RemixCommandArgs&) { p.addEmitter(node); },
        [](Effect48& p, const Node& node) { p.removeEmitter(node); });
}

void animateParticleEmitterSpeed(ASCommand* command, float t)
{
    tuneEmitter(command, t, [](Effect48& p, const Node& node, float v) { p.setEmitterSpeed(node, v); });
}

void animateParticleEmitterRate(ASCommand* command, float t)
{
    tuneEmitter(command, t, [](Effect48& p, const Node& node, float v) { p.setEmitterRate(node, v); });
}

void useParticleNewtonField(ASCommand* command, float t)
{
    bindForWindow(
        command, t, [](Effect48& p, const Node& node, const RemixCommandArgs& a) { p.addNewtonField(node, a.number(2)); },
        [](Effect48& p, const Node& node) { p.removeNewtonField(node); });
}

void usePatricleForceField(ASCommand* command, float t)
{
    bindForWindow(
        command, t,
        [](Effect48& p, const Node& node, const RemixCommandArgs& a) {
            const float strength = a.number(2);
            const float extra = a.number(3);
            p.addForceField(node, strength, extra);
        },
        [](Effect48& p, const Node& node) { p.removeForceField(node); });
}

void useParticleAccelField(ASCommand* command, float t)
{
    bindForWindow(
        command, t,
        [](Effect48& p, const Node& node, const RemixCommandArgs& a) {
            const float factor = a.number(2);
            const float falloff = a.number(3);
            p.addAccelField(node, factor, falloff);
        },
        [](Effect48& p, const Node& node) { p.removeAccelField(node); });
}

void useParticleTwirlField(ASCommand* command, float t)
{
    bindForWindow(
        command, t,
        [](Effect48& p, const Node& node, const RemixCommandArgs& a) {
            const float inner = a.number(2);
            const float outer = a.number(3);
            const float push = a.number(4);
            p.addTwirlField(node, inner, outer, push);
        },
        [](Effect48& p, const Node& node) { p.removeTwirlField(node); });
}

// ---------------------------------------------------------------------------------------------
// 3. Scene lights

void animateLightIntensity(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    const RemixCommandArgs args(command);
    const SmartPtr<OneLight> light = lightOf(args);
    if (!light)
        return;
    const float v = args.lerp(2, 3, t);
    switch (light->getType()) {
    case OneLight::TYPE_DIRECTIONAL:
    case OneLight::TYPE_OMNI:
    case OneLight::TYPE_SPOT:
        light->setIntensity(v);
        break;
    default:
        break;
    }
}

void setLightAttenuation(ASCommand* command, float t)
{
    if (!currentRemix || !RemixCommandArgs::inWindow(t))
        return;
    const RemixCommandArgs args(command);
    const SmartPtr<OneLight> light = lightOf(args);
    if (!light)
        return;
    const float a0 = args.number(2);
    const float a1 = args.number(3);
    const float a2 = args.number(4);
    setAttenuation(*light, Vector(a0, a1, a2));
}

void animateLightAttenuation(ASCommand* command, float t)
{
    if (!currentRemix || !RemixCommandArgs::inWindow(t))
        return;
    const RemixCommandArgs args(command);
    const SmartPtr<OneLight> light = lightOf(args);
    if (light)
        setAttenuation(*light, args.lerpPairs(2, t));
}

} // namespace remixParticleCommands
