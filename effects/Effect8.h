#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/CubeTexture.h"
#include "scene/mesh/Mesh.h"

// Thirty spheres scattered over a wide area, built once into one mesh, each bulging towards
// its neighbours: the vertices of a sphere that point towards another sphere are pulled a
// little that way. Drawn lit with the cube of the picture "HIMMEL". The centres are those of
// time 0; time runs on but changes nothing drawn.
class Effect8 : public Effect {
public:
    explicit Effect8(Renderer* renderer);
    ~Effect8() override;

    // The settings, the mesh (one-sided, one grey colour), the cube map and the spheres.
    void init();
    // While running, in passes 1, 4, 8 and 16 (the display is built at the first of them).
    void render(EngineObject* requester, int pass) override;

    // Where sphere i stands at the current time.
    Vector sphereCentre(int i) const;
    // The centres and the mesh from sphereCount, resolution and radius; normals generated.
    void buildSpheres();
    // How far a vertex of a sphere at `centre`, pointing along unit `direction`, is pulled
    // by a sphere at `other` (nothing beyond the threshold angle, nothing by itself).
    static Vector pull(const Vector& centre, const Vector& direction, const Vector& other);

    // normalise(towards the other sphere) - direction must be shorter than this to bulge:
    // sqrt(2) / 1.2, about 72 degrees.
    static float threshold();

    SmartPtr<Mesh> mesh;
    // The mesh changed since its display was built.
    bool displayDirty = false;
    Matrix transform;
    SmartPtr<CubeTexture> cubeMap;
    Array<Vector> centres;
    int sphereCount = 30;
    float radius = 40.0f;
    // Segments around, and rings from pole to pole.
    int resolution = 22;
};
