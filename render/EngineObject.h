#pragma once

#include "render/Renderable.h"

// The effect interface shared by effects, post effects, parts and main parts: render for a
// pass, update by a time step. Adds no data; effects that can be switched on and off add
// their own setRunning.
class EngineObject : public Renderable {
public:
    EngineObject() = default;
    ~EngineObject() override;
};
