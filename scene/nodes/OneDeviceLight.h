#pragma once

#include "core/SmartPtr.h"
#include "core/String.h"

class Renderer;

// The Renderer light a typed scene light drives: made with the node, made anew on the new
// renderer when the node moves to another one (the old one frees its slot as it goes).
template <class Base, class Device>
class OneDeviceLight : public Base {
public:
    Device* getLight() const { return light.get(); }

protected:
    OneDeviceLight(const String& name, int type, Renderer* renderer)
        : Base(name, type, renderer), light(new Device(renderer))
    {
    }
    void rendererChanged() override { light = new Device(this->renderer); }

    SmartPtr<Device> light;
};
