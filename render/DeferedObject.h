#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "render/IndexBuffer.h"

// A blended draw call kept whole (defer mode 2), drawn after the sorted triangles.
class DeferedObject : public Object {
public:
    int material = 0;
    SmartPtr<IndexBuffer> indexBuffer;
    int first = 0;
    int count = 0;
};
