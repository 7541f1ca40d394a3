/*
 * Decides how many particles an emitter brings in a step and where each one starts. A spawn is a
 * random corner of a random triangle of the object's mesh, placed and aimed by the world matrix
 * taken before the steps.
 */
#include "effects/Effect48Emitter.h"

#include "core/MathHelpers.h"

int Effect48Emitter::drawCount(int most) const
{
    if (rate >= 1.0f) {
        // Compared as a float first: a huge rate must not overflow the conversion.
        const float n = randomUnit() * rate;
        // Example: a rate of 3.5 with a draw of 0.6 gives 2.1, so 2 particles; the cap `most` is
        // reached only by a very large rate.
        return n >= float(most) ? most : int(n);
    }
    return randomUnit() < rate ? 1 : 0;
}

bool Effect48Emitter::drawSpawn(Vector& position, Vector& velocity) const
{
    if (!mesh || !mesh->getMesh())
        return false;
    const Mesh& geometry = *mesh->getMesh();
    const int triangles = geometry.getTriangleCount();
    if (triangles < 2)
        return false;
    const int t = randomBelow(triangles - 1);
    const int corner = randomBelow(2);
    const Triangle& triangle = geometry.triangles[t];
    const int v = triangle.vertices[corner];
    const int n = triangle.normals[corner];
    if (v < 0 || v >= geometry.getVertexCount() || n < 0 || n >= geometry.getNormalCount())
        return false;
    position = geometry.vertices[v];
    position.transformPoint(worldMatrix);
    velocity = geometry.normals[n];
    velocity.transformDirection(worldMatrix);
    velocity.scale(speed);
    return true;
}
