/*
 * Creates an empty mesh holding one two-sided material and one colour of the given components.
 */
#include "effects/common/OneColorMesh.h"

SmartPtr<Mesh> OneColorMesh::create(float r, float g, float b, float a)
{
    SmartPtr<Mesh> mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->addColors(1, false);
    mesh->getColor(0).set(r, g, b, a);
    return mesh;
}
