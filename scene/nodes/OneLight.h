#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"

class ColoredLight;
class OneMesh;
class OnePositionInterPolator;
class OneRotationInterPolator;
class Renderer;

// A scene light: a name, a type, an on flag and an optional parent node that moves it. The
// typed lights (omni, directional, spot) own a Renderer light and push their current values
// into it with setAgain.
class OneLight : public Object {
public:
    enum { TYPE_NONE = 0, TYPE_DIRECTIONAL = 2, TYPE_OMNI = 3, TYPE_SPOT = 4 };

    OneLight(const String& name, Renderer* renderer);
    ~OneLight() override;
    OneLight(const OneLight&) = delete;
    OneLight& operator=(const OneLight&) = delete;

    // The typed light for a stored type (2, 3 or 4); null for any other.
    static SmartPtr<OneLight> create(int type, const String& name, Renderer* renderer);

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    int getType() const { return type; }
    bool isOn() const { return on; }
    // Stores the flag, then setAgain.
    void setOn(bool value);
    // Stores the flag only, as a light read from a scene cache has it: the device light stays
    // as it is until the scene's owner switches or reapplies the lights.
    void keepOn(bool value) { on = value; }
    // Not owned: the scene's mesh list keeps it alive.
    OneMesh* getParent() const { return parent; }
    void setParent(OneMesh* node) { parent = node; }
    Renderer* getRenderer() const { return renderer; }
    // A light moved to another renderer gets a new device light there.
    void setRenderer(Renderer* newRenderer);

    // Every typed light has a colour and an intensity; each setter stores, then setAgain.
    void setIntensity(float value) { change(intensity, value); }
    void setColor(const Color& value) { change(color, value); }
    float getIntensity() const { return intensity; }
    // Animated (stored back) or static; the interpolator's keys are r, g, b, alpha 1.
    Color getColor();
    void setColorInterPolator(OnePositionInterPolator* value) { colorInterPolator = value; }
    OnePositionInterPolator* getColorInterPolator() const { return colorInterPolator; }

    // Sends the node's current values (animated ones evaluated) to its Renderer light and
    // switches that on or off. The plain light only logs.
    virtual void setAgain();

    // Record: name, type (int32), on (1 byte). A stored type that is not the class's own is
    // reported and the class's kept.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

protected:
    OneLight(const String& name, int type, Renderer* renderer);
    virtual void rendererChanged() {}
    template <class T>
    void change(T& field, const T& value)
    {
        field = value;
        setAgain();
    }

    // Shared by the typed lights. The colour (animated or not) into diffuse and specular, in
    // that order, then the intensity times the scale.
    void applyColor(ColoredLight& light, float intensityScale);
    // A point or a direction goes through the parent's world matrix, then the scene light
    // matrix.
    Vector placePoint(Vector point) const;
    Vector placeDirection(Vector direction) const;
    // The rotation axis of the interpolated value.
    static const Vector& animatedDirection(OneRotationInterPolator* interpolator, Vector& stored);

    String name;
    int type;
    bool on = false;
    OneMesh* parent = nullptr;
    Renderer* renderer;
    float intensity = 0.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    OnePositionInterPolator* colorInterPolator = nullptr;
};
