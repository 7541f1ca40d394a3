// Linking a built or read scene: the names nodes use for each other become pointers, then
// the scene's box, its bones and the device displays of the meshes that own their geometry.

#include "scene/MeshContainer.h"

#include "scene/mesh/Mesh.h"
#include "scene/nodes/SceneAnimation.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Name -> the last node of that name, which is the one a link by name takes.
std::map<String, OneMesh*> meshesByName(const Array<SmartPtr<OneMesh>>& meshes)
{
    std::map<String, OneMesh*> byName;
    for (const SmartPtr<OneMesh>& node : meshes)
        if (node)
            byName[node->getName()] = node.get();
    return byName;
}

// Geometry name -> the geometry of the last node that has one of that name. Held: a node that
// shares another's geometry lets go of its own, which may be the one a later node's name finds.
std::map<String, SmartPtr<Mesh>> geometriesByName(const Array<SmartPtr<OneMesh>>& meshes)
{
    std::map<String, SmartPtr<Mesh>> byName;
    for (const SmartPtr<OneMesh>& node : meshes)
        if (node && node->getMesh())
            byName[node->getMesh()->getName()] = node->getMesh();
    return byName;
}

template <class T>
T find(const std::map<String, T>& byName, const String& name)
{
    const auto it = byName.find(name);
    return it == byName.end() ? T() : it->second;
}

bool hasDrawableMesh(const OneMesh& node)
{
    return node.getMesh() && node.getMesh()->getTriangleCount() > 0;
}

// A geometry with triangles that only nodes sharing it still draw (its owner took another
// node's) becomes the first such node's own: it gets its display, and the scene cache, which
// writes only owned geometry, keeps it.
void ownOrphanedGeometry(Array<SmartPtr<OneMesh>>& meshes)
{
    std::set<const Mesh*> owned;
    for (const SmartPtr<OneMesh>& node : meshes)
        if (node && node->getMesh() && !node->sharesSource())
            owned.insert(node->getMesh().get());
    for (SmartPtr<OneMesh>& node : meshes)
        if (node && hasDrawableMesh(*node) && owned.insert(node->getMesh().get()).second)
            node->setSourceName("noSource");
}

bool isBoneName(const String& name) { return name.toLower().find("bone") >= 0; }

} // namespace

void MeshContainer::link()
{
    for (SmartPtr<OneRoute>& route : nodes.routes)
        if (route)
            sceneAnimation::bindRoute(nodes, *route);

    const std::map<String, OneMesh*> meshByName = meshesByName(nodes.meshes);
    for (int i = 0; i < nodes.meshes.getSize() && i < meshParentNames.getSize(); ++i)
        if (OneMesh* parent = find(meshByName, meshParentNames[i]))
            if (nodes.meshes[i])
                nodes.meshes[i]->setParent(parent); // a cycle is refused and logged there

    for (int i = 0; i < nodes.lights.getSize(); ++i) {
        OneLight* light = nodes.lights[i].get();
        if (!light)
            continue;
        light->setRenderer(nodes.renderer);
        if (i < lightParentNames.getSize())
            if (OneMesh* parent = find(meshByName, lightParentNames[i]))
                light->setParent(parent);
    }

    // Only nodes that name a source share; the geometry's own name is never "noSource".
    const std::map<String, SmartPtr<Mesh>> geometryByName = geometriesByName(nodes.meshes);
    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && node->sharesSource())
            if (const SmartPtr<Mesh> geometry = find(geometryByName, node->getSourceName()))
                node->setMesh(geometry);
    ownOrphanedGeometry(nodes.meshes);

    shareCoordSources();
    attachCoordSources();
    generateBoundingBox(Matrix());
    setupBones();

    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && hasDrawableMesh(*node) && !node->sharesSource())
            node->getMesh()->createMeshDisplay(nodes.renderer, node->getCoordInterPolator() || node->isSkinned());
}

void MeshContainer::generateBoundingBox(const Matrix& m)
{
    Vector low(10000.0f, 10000.0f, 10000.0f), high(-10000.0f, -10000.0f, -10000.0f);
    for (SmartPtr<OneMesh>& node : nodes.meshes) {
        if (!node || !hasDrawableMesh(*node))
            continue;
        Mesh& mesh = *node->getMesh();
        mesh.generateBoundingBox(node->getWorldMatrix() * m);
        const BoundingBox& box = mesh.getBoundingBox();
        low.set(std::min(low.x, box.min.x), std::min(low.y, box.min.y), std::min(low.z, box.min.z));
        high.set(std::max(high.x, box.max.x), std::max(high.y, box.max.y), std::max(high.z, box.max.z));
    }
    boundingBox.min = low;
    boundingBox.max = high;
    boundingBox.center.set((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    float radius = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector c(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
        radius = std::max(radius, (c - boundingBox.center).length());
    }
    boundingBox.radius = radius;

    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && hasDrawableMesh(*node) && !node->sharesSource())
            node->getMesh()->generateBoundingBox(Matrix());
}

void MeshContainer::setupBones()
{
    update(0.0);
    Array<OneMesh*> bones;
    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && isBoneName(node->getName()))
            bones.add(node.get());
    if (bones.getSize() == 0)
        return;
    for (OneMesh* bone : bones)
        bone->setBone(true);
    for (SmartPtr<OneMesh>& node : nodes.meshes) {
        if (!node || isBoneName(node->getName()))
            continue;
        node->setSkinned(true);
        if (Mesh* mesh = node->getMesh().get()) {
            mesh->bones = bones;
            mesh->ownerNode = node.get();
            mesh->buildBoneWeights();
        }
    }
}
