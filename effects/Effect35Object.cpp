#include "effects/Effect35Object.h"

#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneMesh.h"

#include <algorithm>

namespace {

// Vertex i of the whole array, whatever the build marks say.
const Vector& meshVertex(Mesh& mesh, int i)
{
    return mesh.getVertex(i - mesh.getVertexBase());
}

} // namespace

Effect35Object::Effect35Object(Renderer* owner, const SmartPtr<OneMesh>& node, int links)
    : LineTrails(owner, links, 0.95f, 25.0f, colorFactor), oneMesh(node)
{
    Mesh& mesh = *oneMesh->getMesh();
    const Matrix world = oneMesh->getWorldMatrix();
    for (int i = 0; i < mesh.getVertexCount(); ++i) {
        Vector head = meshVertex(mesh, i);
        head.transformPoint(world);
        addTrail(head);
    }
    createBuffers();
}

Effect35Object::~Effect35Object() = default;

float Effect35Object::colorFactor(int k, int n)
{
    return 1.0f - float(k) / float(n);
}

void Effect35Object::computeHeads()
{
    const Matrix w = oneMesh->getWorldMatrix() * renderer->getObjectTransform(0);
    Mesh* mesh = oneMesh->getMesh().get();
    // A mesh that lost vertices since (a morph) leaves its extra trails on their last heads.
    const int count = mesh ? std::min(mesh->getVertexCount(), int(heads.size())) : 0;
    for (int i = 0; i < count; ++i) {
        heads[size_t(i)] = meshVertex(*mesh, i);
        heads[size_t(i)].transformPoint(w);
    }
}

bool Effect35Object::drawsIn(int pass) const
{
    return pass == PASS_FRAME || pass == PASS_LAYER;
}
