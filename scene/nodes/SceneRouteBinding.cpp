// Route binding: the first rule whose source and target both exist binds the route.
//   1. timer -> interpolator (position, else rotation, else morph), fields not compared
//   2. position interpolator -> camera position, mesh translation or scale, light location
//      or colour
//   3. rotation interpolator -> camera orientation, mesh rotation or scale orientation,
//      directional or spot light direction
//   4. morph -> mesh "point"

#include "scene/nodes/SceneAnimation.h"

#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OnePlacedLight.h"
#include "scene/nodes/OneSpot.h"
#include "scene/nodes/SceneNodes.h"

namespace {

// Unlike the SceneNodes lookups, a missing name is not an error here: nullptr sends the caller on
// to its next rule.
template <class T>
T* firstNamed(const Array<SmartPtr<T>>& list, const String& name)
{
    for (const SmartPtr<T>& node : list)
        if (node && node->getName() == name)
            return node.get();
    return nullptr;
}

// Any of these three spellings binds a placed light's location interpolator.
bool isLocationField(const String& field)
{
    return field == "translation" || field == "position" || field == "location";
}

// Targets are tried in a fixed kind order, so if a position and a rotation interpolator share the
// target's name, only the position one gets the timer.
bool bindTimer(SceneNodes& nodes, OneTimer* timer, const String& target)
{
    if (OnePositionInterPolator* p = firstNamed(nodes.positionInterPolators, target))
        p->setTimer(timer);
    else if (OneRotationInterPolator* r = firstNamed(nodes.rotationInterPolators, target))
        r->setTimer(timer);
    else if (OneCoordInterPolator* c = firstNamed(nodes.coordInterPolators, target))
        c->setTimer(timer);
    else
        return false;
    return true;
}

// The first light of that name that takes a position interpolator on the field.
bool bindPositionToLight(SceneNodes& nodes, OnePositionInterPolator* p, const String& target, const String& field)
{
    for (SmartPtr<OneLight>& light : nodes.lights) {
        if (!light || light->getName() != target)
            continue;
        // Omni and spot lights take a location; every typed light takes a colour.
        auto* placed = dynamic_cast<OnePlacedLight*>(light.get());
        // A light that is not placed, or a field outside the three location names, falls through
        // to the colour check.
        if (placed && isLocationField(field)) {
            placed->setLocationInterPolator(p);
            return true;
        }
        // Any other field leaves this light unbound, and the loop goes on to later lights of the
        // same name.
        if (field == "color") {
            light->setColorInterPolator(p);
            return true;
        }
    }
    return false;
}

bool bindPosition(SceneNodes& nodes, OnePositionInterPolator* p, const String& target, const String& field)
{
    // A camera of that name takes the interpolator whatever the field, ahead of any mesh or light
    // with the same name.
    if (OneCamera* camera = firstNamed(nodes.cameras, target)) {
        camera->setPositionInterPolator(p);
        return true;
    }
    // Only translation and scale bind on meshes; a mesh of that name with any other field lets
    // later meshes, then lights, be tried.
    for (SmartPtr<OneMesh>& node : nodes.meshes) {
        if (!node || node->getName() != target)
            continue;
        if (field == "translation") {
            node->setTranslationInterPolator(p);
            return true;
        }
        if (field == "scale") {
            node->setScaleInterPolator(p);
            return true;
        }
    }
    // Example: a "color" route to a light named X reaches here only after no camera or mesh named
    // X took it.
    return bindPositionToLight(nodes, p, target, field);
}

bool bindRotation(SceneNodes& nodes, OneRotationInterPolator* r, const String& target, const String& field)
{
    if (OneCamera* camera = firstNamed(nodes.cameras, target)) {
        camera->setOrientationInterPolator(r);
        return true;
    }
    for (SmartPtr<OneMesh>& node : nodes.meshes) {
        if (!node || node->getName() != target)
            continue;
        if (field == "rotation") {
            node->setRotationInterPolator(r);
            return true;
        }
        if (field == "scaleOrientation") {
            node->setScaleOrientationInterPolator(r);
            return true;
        }
    }
    // Only the "rotation" field goes on to lights; any other field that no mesh claimed ends the
    // search unbound.
    if (field != "rotation")
        return false;
    for (SmartPtr<OneLight>& light : nodes.lights) {
        if (!light || light->getName() != target)
            continue;
        // A light of another type lets later lights with the same name be tried.
        if (auto* directional = dynamic_cast<OneDirectional*>(light.get())) {
            directional->setDirectionInterPolator(r);
            return true;
        }
        if (auto* spot = dynamic_cast<OneSpot*>(light.get())) {
            spot->setDirectionInterPolator(r);
            return true;
        }
    }
    return false;
}

bool bindMorph(SceneNodes& nodes, OneCoordInterPolator* c, const String& target, const String& field)
{
    // Only the "point" field binds a morph, and only to the first mesh of that name.
    if (field != "point")
        return false;
    if (OneMesh* node = firstNamed(nodes.meshes, target)) {
        node->setCoordInterPolator(c);
        return true;
    }
    return false;
}

} // namespace

namespace sceneAnimation {

// Sources are tried by kind: timers, then position, rotation and morph interpolators, each list in
// order. The first successful bind ends the call.
void bindRoute(SceneNodes& nodes, const OneRoute& route)
{
    const String& source = route.getFromNode();
    const String& target = route.getToNode();
    const String& field = route.getToField();
    // A timer whose target binds nothing lets a later timer of the same name, or an interpolator
    // with the source's name, try instead.
    for (SmartPtr<OneTimer>& timer : nodes.timers)
        if (timer && timer->getName() == source && bindTimer(nodes, timer.get(), target))
            return;
    for (SmartPtr<OnePositionInterPolator>& p : nodes.positionInterPolators)
        if (p && p->getName() == source && bindPosition(nodes, p.get(), target, field))
            return;
    for (SmartPtr<OneRotationInterPolator>& r : nodes.rotationInterPolators)
        if (r && r->getName() == source && bindRotation(nodes, r.get(), target, field))
            return;
    for (SmartPtr<OneCoordInterPolator>& c : nodes.coordInterPolators)
        if (c && c->getName() == source && bindMorph(nodes, c.get(), target, field))
            return;
}

} // namespace sceneAnimation
