/*
 * Keeps an array of particles and turns it into one mesh of camera-facing squares. Every call that
 * adds data or hands out writable data sets dirty. buildDisplayList compares dirty, the particle
 * count and the camera orientation, then either refills the arrays and display in place or
 * releases the geometry and makes a new display. draw renders that display through the deferred
 * path. corners and writeSquares share the four corner tables, so the vertex, texture and triangle
 * orders agree.
 */
#include "effects/common/Particles.h"

#include "core/Debug.h"
#include "render/Renderer.h"
#include "scene/mesh/Material.h"
#include "scene/mesh/MeshDisplay.h"

#include <cmath>

namespace {

// Corner k of a square in its own axes, top left and then clockwise, paired by k with its texture
// coordinate.
const float cornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
const float cornerY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
const float cornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
const float cornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

Particles::Particles(Renderer* owner) : mesh(new Mesh()), renderer(owner)
{
    // Texture set 0 must exist before writeSquares fetches it.
    mesh->setTextureSetCount(1);
}

Particles::~Particles() = default;

int Particles::addMaterials(int n)
{
    mesh->addMaterials(n);
    dirty = true;
    // With n = 1 this is the new material's index.
    return mesh->getMaterialCount() - 1;
}

Material* Particles::getMaterial(int i)
{
    dirty = true;
    return &mesh->getMaterial(i);
}

void Particles::addParticles(int n)
{
    // The array only grows here, but dirty is set even when n is not positive.
    if (n > 0)
        particles.setSize(particles.getSize() + n);
    dirty = true;
}

int Particles::addParticle(const Particle& particle)
{
    dirty = true;
    return particles.add(particle);
}

Particle* Particles::getParticle(int i)
{
    dirty = true;
    // Handing out a writable pointer counts as a change, because later writes through it go
    // unseen.
    return &particles[i];
}

void Particles::setParticle(int i, const Particle& particle)
{
    dirty = true;
    particles[i] = particle;
}

void Particles::corners(const Particle& particle, const Matrix& orientation, Vector out[4])
{
    // The rows of rotationZ(angle) x orientation: the square's own x and y axes.
    const float c = std::cos(particle.angle);
    const float s = std::sin(particle.angle);
    // Example: angle 0 makes across row 0 and up row 1; angle pi/2 makes across row 1 and up minus
    // row 0.
    const Vector across(c * orientation.m[0][0] + s * orientation.m[1][0], c * orientation.m[0][1] + s * orientation.m[1][1],
                        c * orientation.m[0][2] + s * orientation.m[1][2]);
    const Vector up(-s * orientation.m[0][0] + c * orientation.m[1][0], -s * orientation.m[0][1] + c * orientation.m[1][1],
                    -s * orientation.m[0][2] + c * orientation.m[1][2]);
    const float size = particle.size;
    for (int k = 0; k < 4; ++k) {
        // Example: size 2 puts corner 0 at -2 across and +2 up from the centre, so size is half
        // the side.
        const float x = cornerX[k] * size;
        const float y = cornerY[k] * size;
        out[k].set(x * across.x + y * up.x + particle.position.x, x * across.y + y * up.y + particle.position.y,
                   x * across.z + y * up.z + particle.position.z);
    }
}

void Particles::releaseGeometry()
{
    mesh->vertices.clear();
    mesh->normals.clear();
    mesh->colors.clear();
    mesh->triangles.clear();
    mesh->boneWeights.clear();
    mesh->blendWeights.clear();
    if (mesh->getTextureSetCount() > 0) {
        mesh->getTextureVertexSet(0)->vertices.clear();
        mesh->getTextureTriangleSet(0)->triangles.clear();
    }
    // Materials and texture sets are kept; only the geometry arrays are emptied.
    mesh->resetBases();
}

void Particles::writeSquares(const Matrix& orientation)
{
    // Four corners, one colour, two triangles and their texture corners per particle, in
    // array order: the arrays are sized once and written in place, so a refill of the same
    // count touches no allocation.
    const int count = particles.getSize();
    TextureVertexSet* uv = mesh->getTextureVertexSet(0);
    TextureTriangleSet* uvTriangles = mesh->getTextureTriangleSet(0);
    mesh->vertices.setSize(count * 4);
    mesh->colors.setSize(count);
    mesh->triangles.setSize(count * 2);
    uv->vertices.setSize(count * 4);
    // Each texture vertex holds two coordinates, u and v.
    uv->coordinateCount = 2;
    uvTriangles->triangles.setSize(count * 2);
    Vector* vertices = mesh->vertices.getData();
    Color* colors = mesh->colors.getData();
    Triangle* triangles = mesh->triangles.getData();
    TextureVertex* coords = uv->vertices.getData();
    TextureTriangle* coordTriangles = uvTriangles->triangles.getData();
    for (int i = 0; i < count; ++i) {
        const Particle& particle = particles[i];
        const int v = i * 4;
        corners(particle, orientation, vertices + v);
        colors[i].set(particle.color);
        for (int k = 0; k < 4; ++k)
            coords[v + k].set(cornerU[k], cornerV[k]);
        coordTriangles[i * 2].set(v, v + 1, v + 2);
        coordTriangles[i * 2 + 1].set(v + 2, v + 3, v);
        // Colour index i is this particle's own colour entry, named by every corner of its two
        // triangles.
        triangles[i * 2].setVertices(v, v + 1, v + 2).setColors(i, i, i).setMaterial(particle.material);
        triangles[i * 2 + 1].setVertices(v + 2, v + 3, v).setColors(i, i, i).setMaterial(particle.material);
    }
}

void Particles::buildDisplayList()
{
    if (renderType == PARTICLE3D) {
        // PARTICLE3D writes no geometry; it empties the mesh and logs once per change.
        if (dirty) {
            dirty = false;
            releaseGeometry();
            debugLine("Particles::buildDisplayList", "PARTICLE3D not yet implemented");
        }
        return;
    }
    if (renderType != BILLBOARD)
        return;
    // A display cannot be made of no vertices: an empty set waits, still dirty, until it has
    // particles.
    const int count = getCount();
    // A count of 0 returns before dirty is cleared, so the pending rebuild is kept.
    if (count == 0)
        return;

    // The camera's orientation: its placement without the position, so a camera that only
    // moves rebuilds nothing.
    Matrix orientation = renderer->getViewTransform();
    orientation.setTranslation(0.0f, 0.0f, 0.0f);
    const bool hasDisplay = mesh->getMeshDisplay() != nullptr;
    // If nothing changed and the camera did not turn, the last build is still right.
    if (!dirty && hasDisplay && orientation.equals(cameraOrientation))
        return;
    cameraOrientation = orientation;
    dirty = false;

    // The same count keeps the arrays' storage and refills the display; another count
    // releases it and makes a new display.
    const bool sameCount = hasDisplay && count == lastBuiltCount;
    if (!sameCount)
        releaseGeometry();
    writeSquares(orientation);
    if (sameCount)
        mesh->updateMeshDisplay(false, true, true, true);
    else
        mesh->createMeshDisplay(renderer, true);
    lastBuiltCount = count;
}

void Particles::draw()
{
    if (!mesh->getMeshDisplay())
        return;
    // Mode 1 queues the display's draw, drawDeferred draws the queue, and mode 1 is set again
    // afterwards.
    renderer->setDeferMode(1);
    mesh->renderMeshDisplay();
    renderer->drawDeferred();
    renderer->setDeferMode(1);
}

void Particles::render()
{
    buildDisplayList();
    draw();
}
