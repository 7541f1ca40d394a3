/*
 * Looks up a scene's nodes by name or by camera index. All name lookups share one linear search
 * that reports a missing name through fatalError.
 */
#include "scene/nodes/SceneNodes.h"

#include "core/Debug.h"
#include "scene/mesh/Mesh.h"

namespace {

template <class T>
SmartPtr<T> findByName(const Array<SmartPtr<T>>& list, const String& name, const char* missing)
{
    for (const SmartPtr<T>& node : list)
        if (node && node->getName() == name)
            return node;
    fatalError(String(missing) + name + " not found");
    // Reached when fatalError returns control to the caller.
    return SmartPtr<T>();
}

} // namespace

SmartPtr<Mesh> SceneNodes::getMeshByName(const String& name) const
{
    const SmartPtr<OneMesh> node = findByName(meshes, name, "MeshContainer::getMeshByName - mesh:");
    // Empty both when the name is missing and when the node holds no mesh; only the first case
    // reports an error.
    return node ? node->getMesh() : SmartPtr<Mesh>();
}

SmartPtr<OneMesh> SceneNodes::getOneMeshByName(const String& name) const
{
    return findByName(meshes, name, "MeshContainer::getOneMeshByName - mesh:");
}

SmartPtr<OneLight> SceneNodes::getOneLightByName(const String& name) const
{
    return findByName(lights, name, "MeshContainer::getOneLightByName - light:");
}

SmartPtr<OneCamera> SceneNodes::getOneCameraByName(const String& name) const
{
    return findByName(cameras, name, "MeshContainer::getOneCameraByName - camera:");
}

SmartPtr<OneCamera> SceneNodes::getOneCamera(int i) const
{
    if (i < 0 || i >= cameras.getSize())
        return SmartPtr<OneCamera>();
    return cameras[i];
}
