/*
 * Base scene light: create builds the typed light for a stored type, setters store and call
 * setAgain, and the shared helpers turn colour, points and directions into device values. Colour
 * and direction interpolators are evaluated at time 0, and the result is kept as the static value.
 * The base record holds only the name, the type and the on flag, and typed lights write their own
 * fields after it.
 */
#include "scene/nodes/OneLight.h"

#include "core/Debug.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "render/ColoredLight.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneSpot.h"
#include "scene/mesh/RecordIO.h"
#include "scene/nodes/SceneLightMatrix.h"

OneLight::OneLight(const String& name, Renderer* renderer) : OneLight(name, TYPE_NONE, renderer) {}

OneLight::OneLight(const String& name, int type, Renderer* renderer) : name(name), type(type), renderer(renderer) {}

OneLight::~OneLight() = default;

SmartPtr<OneLight> OneLight::create(int type, const String& name, Renderer* renderer)
{
    // Types 2, 3 and 4 map to directional, omni and spot; any other value gives a null pointer
    // that the caller must check.
    switch (type) {
    case TYPE_DIRECTIONAL:
        return SmartPtr<OneLight>(new OneDirectional(name, renderer));
    case TYPE_OMNI:
        return SmartPtr<OneLight>(new OneOmni(name, renderer));
    case TYPE_SPOT:
        return SmartPtr<OneLight>(new OneSpot(name, renderer));
    default:
        return SmartPtr<OneLight>();
    }
}

void OneLight::setOn(bool value)
{
    on = value;
    setAgain();
}

void OneLight::setRenderer(Renderer* newRenderer)
{
    // With the same renderer nothing happens and the device light is kept; otherwise a typed light
    // makes a new one.
    if (newRenderer == renderer)
        return;
    renderer = newRenderer;
    rendererChanged();
}

void OneLight::setAgain() { debugLine("OneLight::setAgain", "called but not implemented"); }

void OneLight::applyColor(ColoredLight& light, float intensityScale)
{
    const Color c = getColor();
    light.setDiffuse(c);
    light.setSpecular(c);
    light.setIntensity(intensity * intensityScale);
}

Vector OneLight::placePoint(Vector point) const
{
    // Parent first, then the scene light matrix; a light without a parent gets only the second.
    if (parent)
        point.transformPoint(parent->getWorldMatrix());
    point.transformPoint(getSceneLightMatrix());
    return point;
}

Vector OneLight::placeDirection(Vector direction) const
{
    if (parent)
        direction.transformDirection(parent->getWorldMatrix());
    direction.transformDirection(getSceneLightMatrix());
    return direction;
}

Color OneLight::getColor()
{
    if (colorInterPolator) {
        const Vector rgb = colorInterPolator->evaluate(0.0f);
        color.set(rgb.x, rgb.y, rgb.z, 1.0f);
    }
    return color;
}

const Vector& OneLight::animatedDirection(OneRotationInterPolator* interpolator, Vector& stored)
{
    // Only the rotation's axis is used; its angle is dropped.
    if (interpolator)
        stored = interpolator->evaluate(0.0f).getAxis();
    return stored;
}

void OneLight::serialize(wFile* file)
{
    name.serialize(file);
    recordIO::writeInt(file, type);
    recordIO::writeFlag(file, on);
}

void OneLight::import(wFile* file)
{
    name.import(file);
    const int stored = recordIO::readInt(file);
    // A damaged file yields a meaningless number, so only a readable mismatch is logged; the type
    // field itself is never overwritten.
    if (stored != type && !file->isDamaged())
        debugLine("OneLight::import", String("stored type:") + stored + " is not the light's own:" + type);
    on = recordIO::readFlag(file);
}
