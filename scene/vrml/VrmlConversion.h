#pragma once

#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector.h"

class MeshContainer;

// From the VRML file's space into the engine's: the rules the scene builder applies, as plain
// functions.
namespace vrmlConversion {

// A point times the scene conversion matrix: a tenth, z mirrored.
Vector point(const Vector& p);
// Axis x, y, z and angle w: (x, y, -z, -w).
Quaternion rotation(const Quaternion& q);
// Normals and light directions: (x, y, -z).
Vector direction(const Vector& d);
// Texture coordinates (u, v): (u, 1 - v).
Vector textureCoordinate(const Vector& uv);

// A route end 'Node.set_field': the node is the text before the first '.', the field the
// text after the first '_' of the rest ('fraction_changed' gives 'changed', 'set_fraction'
// 'fraction'). A rest without '_' is the field as it stands ('Box.translation'); a path
// without '.' is a node with an empty field.
struct EventPath {
    String node;
    String field;
};
EventPath splitEventPath(const String& path);

// A morph's route names the Coordinate node it drives ('ROUTE M.value_changed TO
// C.set_point'), while the scene binds it to a mesh node by the mesh's name: such a route is
// pointed at the first mesh node whose coordinates bear that name, unless a mesh node has
// the name itself.
void retargetMorphRoutes(MeshContainer& container);

} // namespace vrmlConversion
