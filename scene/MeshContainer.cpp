/*
 * Owns a scene's nodes in the lists of one node set, with side arrays kept in step by index: a
 * parent name and a draw flag for each mesh node, a parent name for each light, and a source index
 * for each coordinate interpolator. Adders append to a list and its side arrays together and
 * return the shared index, or -1 when given no node. Getters check the index and return an empty
 * value outside the list. Animation, timers, lights and shadow preparation are handed to
 * sceneAnimation functions that work on the same node set.
 */
#include "scene/MeshContainer.h"

#include "core/Debug.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/SceneAnimation.h"

namespace {

template <class T>
SmartPtr<T> entry(const Array<SmartPtr<T>>& list, int i)
{
    // An index out of range, negative ones included, gives an empty pointer instead of reading
    // outside the array.
    return i >= 0 && i < list.getSize() ? list[i] : SmartPtr<T>();
}

// Appends a node that exists; the builder never hands over an empty one.
template <class T>
int append(Array<SmartPtr<T>>& list, const SmartPtr<T>& node, const char* where)
{
    // Failing before the add keeps each side array the same length as its list, since callers add
    // side entries only for a non-negative index.
    if (!node) {
        debugLine(where, "no node given");
        return -1;
    }
    return list.add(node);
}

} // namespace

MeshContainer::MeshContainer(Renderer* renderer) : MeshContainer(renderer, String("none")) {}

MeshContainer::MeshContainer(Renderer* renderer, const String& name) : name(name)
{
    nodes.renderer = renderer;
}

MeshContainer::~MeshContainer() = default;

SmartPtr<OneMesh> MeshContainer::getOneMesh(int i) const { return entry(nodes.meshes, i); }

SmartPtr<Mesh> MeshContainer::getMesh(int i) const
{
    const SmartPtr<OneMesh> node = getOneMesh(i);
    return node ? node->getMesh() : SmartPtr<Mesh>();
}

SmartPtr<OneLight> MeshContainer::getOneLight(int i) const { return entry(nodes.lights, i); }

SmartPtr<OnePositionInterPolator> MeshContainer::getPositionInterPolator(int i) const
{
    return entry(nodes.positionInterPolators, i);
}

SmartPtr<OneRotationInterPolator> MeshContainer::getRotationInterPolator(int i) const
{
    return entry(nodes.rotationInterPolators, i);
}

SmartPtr<OneCoordInterPolator> MeshContainer::getCoordInterPolator(int i) const
{
    return entry(nodes.coordInterPolators, i);
}

SmartPtr<OneTimer> MeshContainer::getOneTimer(int i) const { return entry(nodes.timers, i); }

SmartPtr<OneRoute> MeshContainer::getOneRoute(int i) const { return entry(nodes.routes, i); }

String MeshContainer::getOneMeshParentName(int i) const
{
    return i >= 0 && i < meshParentNames.getSize() ? meshParentNames[i] : String();
}

String MeshContainer::getOneLightParentName(int i) const
{
    return i >= 0 && i < lightParentNames.getSize() ? lightParentNames[i] : String();
}

bool MeshContainer::getOneMeshDrawFlag(int i) const
{
    // An index with no flag reads as not drawn.
    return i >= 0 && i < meshDrawFlags.getSize() && meshDrawFlags[i];
}

void MeshContainer::setOneMeshDrawFlag(int i, bool draw)
{
    // An index out of range is ignored silently, so no flag appears for a mesh that was never
    // added.
    if (i >= 0 && i < meshDrawFlags.getSize())
        meshDrawFlags[i] = draw;
}

SmartPtr<OneCoordInterPolatorKeyValueSource> MeshContainer::getKeyValueSource(int i) const
{
    return entry(nodes.coordSources, i);
}

int MeshContainer::getKeyValueSourceIndex(int i) const
{
    // -1 marks an index with no coordinate interpolator, the same value the adders return on
    // failure.
    return i >= 0 && i < nodes.coordSourceIndex.getSize() ? nodes.coordSourceIndex[i] : -1;
}

bool MeshContainer::hasSomethingToDraw() const
{
    // Only a mesh with at least one triangle counts; a node with no mesh, or with an empty one,
    // does not.
    for (const SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && node->getMesh() && node->getMesh()->getTriangleCount() > 0)
            return true;
    return false;
}

void MeshContainer::update(double t) { sceneAnimation::update(nodes, t); }

void MeshContainer::startTimers(double t) { sceneAnimation::startTimers(nodes, t); }

void MeshContainer::setTimersLoop(bool loop) { sceneAnimation::setTimersLoop(nodes, loop); }

void MeshContainer::setLights(bool on) { sceneAnimation::setLights(nodes, on); }

void MeshContainer::shareCoordSources() { sceneAnimation::shareCoordSources(nodes); }

void MeshContainer::attachCoordSources() { sceneAnimation::attachCoordSources(nodes); }

void MeshContainer::prepareShadowInformation() { sceneAnimation::prepareShadowInformation(nodes); }

void MeshContainer::setShadowCasting(const Vector& lightPosition, float extrusionLength, bool on)
{
    // This only records the light and the length; nothing is extruded here.
    shadowLightPosition = lightPosition;
    shadowExtrusionLength = extrusionLength;
    shadowCasting = on;
}

int MeshContainer::addOneMesh(const SmartPtr<Mesh>& geometry, const String& meshName, const String& parentName)
{
    return appendOneMesh(SmartPtr<OneMesh>(new OneMesh(geometry, meshName)), parentName);
}

int MeshContainer::appendOneMesh(const SmartPtr<OneMesh>& node, const String& parentName)
{
    // The parent name and draw flag are added only after the node is, which keeps
    // meshParentNames[i] and meshDrawFlags[i] paired with nodes.meshes[i]. A new mesh starts out
    // drawn.
    const int i = append(nodes.meshes, node, "MeshContainer::appendOneMesh");
    if (i >= 0) {
        meshParentNames.add(parentName);
        meshDrawFlags.add(true);
    }
    return i;
}

int MeshContainer::addLight(const SmartPtr<OneLight>& light, const String& parentName)
{
    const int i = append(nodes.lights, light, "MeshContainer::addLight");
    if (i >= 0)
        lightParentNames.add(parentName);
    return i;
}

int MeshContainer::addCamera(const SmartPtr<OneCamera>& camera)
{
    return append(nodes.cameras, camera, "MeshContainer::addCamera");
}

int MeshContainer::addTimer(const SmartPtr<OneTimer>& timer)
{
    return append(nodes.timers, timer, "MeshContainer::addTimer");
}

int MeshContainer::addPositionInterPolator(const SmartPtr<OnePositionInterPolator>& interpolator)
{
    return append(nodes.positionInterPolators, interpolator, "MeshContainer::addPositionInterPolator");
}

int MeshContainer::addRotationInterPolator(const SmartPtr<OneRotationInterPolator>& interpolator)
{
    return append(nodes.rotationInterPolators, interpolator, "MeshContainer::addRotationInterPolator");
}

int MeshContainer::addCoordInterPolator(const SmartPtr<OneCoordInterPolator>& interpolator)
{
    const int i = append(nodes.coordInterPolators, interpolator, "MeshContainer::addCoordInterPolator");
    // Each interpolator's source is appended to coordSources, and the index it lands at is
    // recorded under the interpolator's own index, so coordSourceIndex[i] finds the source of
    // interpolator i.
    if (i >= 0)
        nodes.coordSourceIndex.add(nodes.coordSources.add(interpolator->getSource()));
    return i;
}

int MeshContainer::addRoute(const String& fromNode, const String& fromField, const String& toNode,
                            const String& toField)
{
    // The route is built from its four names and then appended like any other node.
    return appendRoute(SmartPtr<OneRoute>(new OneRoute(fromNode, fromField, toNode, toField)));
}

int MeshContainer::appendRoute(const SmartPtr<OneRoute>& route)
{
    return append(nodes.routes, route, "MeshContainer::appendRoute");
}
