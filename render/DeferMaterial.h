#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "render/VertexBuffer.h"

// One deferred draw call: the state snapshot it was recorded under and its vertices.
class DeferMaterial : public Object {
public:
    int stateBlock = -1;
    SmartPtr<VertexBuffer> vertexBuffer;
};
