#pragma once

#include "core/Object.h"

class EngineObject;

// Something that draws itself for a render pass and advances its own clock. Holds no data.
class Renderable : public Object {
public:
    Renderable() = default;
    ~Renderable() override;

    // requester: the object that asked the running main part for this pass (null for the
    // frame's own pass); handed on unchanged to everything drawn below.
    virtual void render(EngineObject* requester, int pass) = 0;
    // dt: the frame's time step in seconds.
    virtual void update(double dt) = 0;
};
