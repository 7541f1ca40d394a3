#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "scene/mesh/InternMeshBuffer.h"

class Mesh;
class Renderer;

// The device form of a mesh: one buffer per welded batch, in creation order (materials in
// index order, a material cut into several batches at the device limits).
class MeshDisplay : public Object {
public:
    explicit MeshDisplay(Mesh* owner) : mesh(owner) {}

    Array<SmartPtr<InternMeshBuffer>> buffers;
    Mesh* mesh;
};
