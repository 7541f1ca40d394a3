/*
 * Places copies of an object at the world-space vertices of a named scene. init resets the
 * settings, gathers the points and builds one copy per point, and copyPosition gives each copy its
 * point.
 */
#include "effects/Effect41.h"

#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"

Effect41::Effect41(Renderer* owner) : AimedCopies(owner) {}

Effect41::~Effect41() = default;

void Effect41::init(const String& objectName)
{
    resetSettings();
    const int n = loadPoints("intro_raypoints");
    buildCopies(objectName, n);
}

int Effect41::loadPoints(const String& sceneName)
{
    SmartPtr<MeshContainer> scene = RM_Object::global().getObject(sceneName);
    forEachMeshWithTriangles(scene.get(), [&](Mesh& source, const Matrix& world) {
        for (const Vector& vertex : source.vertices) {
            Vector p = vertex;
            points.add(p.transformPoint(world));
        }
    });
    // Points are appended, not replaced, so the count includes any added earlier.
    return points.getSize();
}

Vector Effect41::copyPosition(int j) const { return points[j]; }
