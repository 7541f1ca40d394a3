#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "effects/common/Particle.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

class Material;
class Renderer;

// A set of particles drawn as textured, coloured squares that face the camera, two triangles
// each in one mesh. The mesh is rebuilt lazily: only after a particle or material was handed
// out for change (or particles were added), or when the camera turned. While the count stays
// the same the display's dynamic buffers are refilled in place; a new display is made only
// when the count changes (or after forceRebuild). A material changed after the first build
// shows once the count changes or after forceRebuild.
//
// Owners create it with the renderer, add materials and particles, then each frame write the
// particles (getParticle / setParticle) and call render (or draw again, without a rebuild,
// in a later pass of the same frame). The world transform, lights and render states in force
// are the caller's.
class Particles : public Object {
public:
    enum RenderType {
        // Three-dimensional particles: not built (logged while dirty).
        PARTICLE3D = 1,
        // Camera-facing squares (the default).
        BILLBOARD = 2
    };

    explicit Particles(Renderer* renderer);
    ~Particles() override;
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    // n more materials in the mesh; returns the index of the last one (material count - 1).
    int addMaterials(int n);
    // Marks the set for rebuild; the material is the mesh's, for writing.
    Material* getMaterial(int i);

    int getCount() const { return particles.getSize(); }
    // n more default particles (none for n <= 0); marks the set for rebuild in any case.
    void addParticles(int n);
    // Appends a copy; returns its index.
    int addParticle(const Particle& particle);
    // Marks the set for rebuild (even when nothing is written); indices below the count.
    Particle* getParticle(int i);
    void setParticle(int i, const Particle& particle);
    // The next rebuild makes a new display (and so re-reads the materials).
    void forceRebuild() { lastBuiltCount = 0; }

    // Brings the mesh and its display up to date.
    void buildDisplayList();
    // Draws the current display, if any, and everything deferred so far at once (sorted by
    // depth); leaves defer mode 1.
    void draw();
    // buildDisplayList, then draw.
    void render();

    Mesh* getMesh() const { return mesh.get(); }
    bool isDirty() const { return dirty; }
    int getLastBuiltCount() const { return lastBuiltCount; }
    const Matrix& getCameraOrientation() const { return cameraOrientation; }

    // The four corners of a particle under a camera orientation (translation ignored), in
    // the order top left, top right, bottom right, bottom left of the square as seen.
    static void corners(const Particle& particle, const Matrix& orientation, Vector out[4]);

    // Owners may switch it directly (see RenderType); any other value builds nothing.
    std::int32_t renderType = BILLBOARD;

private:
    // Empties the geometry and gives its storage back.
    void releaseGeometry();
    void writeSquares(const Matrix& orientation);

    SmartPtr<Mesh> mesh;
    Array<Particle> particles;
    bool dirty = true;
    Renderer* renderer;
    std::int32_t lastBuiltCount = 0;
    Matrix cameraOrientation;
};
