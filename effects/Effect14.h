#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/CubeTexture.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

// A 5000 x 5000 landscape that travels with the camera: heights from a cheap noise of two
// integer tables (a sine and a tangent table) read at time-dependent offsets, vertex colours
// from a 4096-entry ramp chosen by height and by distance from the viewer, the cube of the
// picture "FARBVERL2" as texture, blended onto the frame with the weights ONE and SRCCOLOR.
// The relief slides under a moving camera while the terrain stays centred on it.
//
// Every update marks the heights stale; the next frame or layer render recomputes all 71 x 71
// samples and the mesh. Stopped, nothing is drawn or recomputed.
class Effect14 : public Effect {
public:
    enum { TABLE_SIZE = 4096, TABLE_MASK = TABLE_SIZE - 1 };

    // Builds the two tables and the colour ramp; position (0, 0, 0).
    explicit Effect14(Renderer* renderer);
    ~Effect14() override;

    // The sizes, the flat grid (71 x 71 vertices, 9800 triangles) with its dynamic display,
    // and the cube map.
    void init(const Vector& position);
    // While running: time += dt and the heights are stale.
    void update(double dt) override;
    // While running, in passes 1 and 16.
    void render(EngineObject* requester, int pass) override;

    // The noise at a point for the current phases; integer table look-ups only.
    float noise(float x, float y) const;
    // The phases for the current time and every height sample, offset by the view's
    // translation (the renderer's camera matrix).
    void updateHeights();
    // The same for a given view translation (what updateHeights reads from the renderer).
    void computeHeights(const Vector& viewTranslation);
    // Positions and colours from the heights, the viewer at height cy; then the normals.
    void updateMesh();
    void updateMesh(float viewerHeight);

    // The ramp entry of a vertex: its height clamped to 0..5 for the colour (not for the
    // position), faded out with its distance from the viewer in units of halfSize; 0..4095.
    static int colorIndex(float height, float distance, float halfSize);
    // The phase base of a time: trunc(128 t), wrapping in 32 bits like the tables' indices.
    static std::int32_t phaseOf(double t);

    SmartPtr<Mesh> mesh;
    SmartPtr<CubeTexture> environment;
    float halfSizeX = 2500.0f;
    float halfSizeZ = 2500.0f;
    int columns = 70;
    int rows = 70;
    Vector position{0.0f, 0.0f, 0.0f};
    Array<float> heights;
    int gridWidth = 71;
    int gridHeight = 71;
    // Time moved since the heights were last made.
    bool heightsDirty = false;
    std::int32_t sineTable[TABLE_SIZE];
    std::int32_t tangentTable[TABLE_SIZE];
    std::int32_t phase1 = 0;
    std::int32_t phase5 = 0;
    std::int32_t phase3 = 0;
    std::int32_t phase7 = 0;
    std::int32_t phase11 = 0;
    Array<Color> colorTable;
};
