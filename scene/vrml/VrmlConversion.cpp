/*
 * Converts VRML values into engine space, splits route paths into node and field, and points morph
 * routes at mesh nodes in a built scene. The functions share no state, so they may be called in
 * any order.
 */
#include "scene/vrml/VrmlConversion.h"

#include "scene/MeshContainer.h"
#include "scene/SceneConversion.h"

#include <string>

namespace vrmlConversion {

Vector point(const Vector& p)
{
    Vector v = p;
    v.transformPoint(getSceneConversionMatrix());
    return v;
}

Quaternion rotation(const Quaternion& q)
{
    return Quaternion(q.x, q.y, -q.z, -q.w);
}

Vector direction(const Vector& d)
{
    return Vector(d.x, d.y, -d.z);
}

Vector textureCoordinate(const Vector& uv)
{
    // (0.25, 0.1) becomes (0.25, 0.9), and the z slot is set to 0.
    return Vector(uv.x, 1.0f - uv.y, 0.0f);
}

EventPath splitEventPath(const String& path)
{
    const std::string text = path.getCString();
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return EventPath{path, String()};
    // Only the first '_' of the rest is cut, so 'a_b_c' gives the field 'b_c'.
    const std::string rest = text.substr(dot + 1);
    const std::size_t underscore = rest.find('_');
    const std::string field = underscore == std::string::npos ? rest : rest.substr(underscore + 1);
    return EventPath{String(text.substr(0, dot).c_str()), String(field.c_str())};
}

void retargetMorphRoutes(MeshContainer& container)
{
    for (int r = 0; r < container.getOneRouteCount(); ++r) {
        SmartPtr<OneRoute> route = container.getOneRoute(r);
        if (!route || route->getToField() != "point")
            continue;
        const String& target = route->getToNode();
        OneMesh* byCoordinates = nullptr;
        bool named = false;
        // The search stops at the first mesh named as the target; byCoordinates keeps the first
        // mesh up to there whose coordinates bear that name.
        for (int m = 0; m < container.getOneMeshCount() && !named; ++m) {
            SmartPtr<OneMesh> node = container.getOneMesh(m);
            if (!node)
                continue;
            named = node->getName() == target;
            if (!byCoordinates && node->getCoordName() == target)
                byCoordinates = node.get();
        }
        // A route that already names a mesh, or whose target nothing bears, is left as written.
        if (!named && byCoordinates)
            route->setToNode(byCoordinates->getName());
    }
}

} // namespace vrmlConversion
