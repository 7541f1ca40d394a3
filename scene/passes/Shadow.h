#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "scene/passes/ScreenQuad.h"
#include "scene/passes/ShadowCasterRecorder.h"
#include "scene/passes/ShadowVolume.h"

class Mesh;
class Renderer;

// One caster of the frame, as the scene drawing it recorded it.
class ShadowCaster : public Object {
public:
    SmartPtr<Mesh> mesh;
    // The renderer's world matrix 0 and camera matrix at the time of recording.
    Matrix world;
    Matrix camera;
    // In the caster's object space: the light's position, or the direction towards it.
    Vector light;
    float extrusion = 0.0f;
};

// Stencil shadow volumes with depth-pass counting. While a frame renders, scenes that cast
// shadows record their meshes (addCaster); after the main part has drawn, render builds each
// caster's volume from its silhouette, counts it into the stencil buffer around 128 (the
// value every clear leaves, meaning lit: front faces add one, back faces take one) and
// multiplies every pixel whose count rose above 128 by 0.4, once however many volumes hold it.
//
// Without self-shadowing every caster is counted on its own, between two stamps of its own
// visible faces (64, then 128), so a caster never darkens itself; with it (configuration key
// stencilSelfShadow) all volumes are counted together. stencilDirectional takes the casters'
// light vectors as directions towards the light instead of positions. Both keys are read once,
// at construction. Needs a back buffer with stencil.
class Shadow : public ShadowCasterRecorder {
public:
    // The stencil value of a lit pixel (what clears leave); counted volumes raise it.
    enum { LIT = 128 };

    explicit Shadow(Renderer* renderer);
    ~Shadow() override;
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // The global shadow pointer's object when it is a Shadow.
    static Shadow* getGlobal();

    // Records the caster with the renderer's current world matrix 0 and camera matrix.
    void addCaster(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion) override;
    // Once per frame, after the main part's render and before the scene ends: every recorded
    // caster's volume counted, then the darkening; the list is emptied whatever happened.
    // World matrix 0 and the camera are as they were afterwards.
    void render();

    // The steps of render, each usable alone.
    // Appends one caster's volume (without self-shadowing: draws it at once between the
    // stamps, then empties the volume) under the renderer's current world matrix 0 and camera.
    void buildVolume(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion);
    // Counts the volume mesh into the stencil buffer; nothing for an empty volume.
    void renderVolume();
    // Writes `reference` into the stencil where the mesh's visible front faces lie.
    void stampMesh(const SmartPtr<Mesh>& mesh, int reference);
    // Creates the volume and the darkening quad when missing, then empties the volume.
    void prepare();

    int getVolumeFaces() const { return volumeFaces; }
    int getCasterCount() const { return casters.getSize(); }
    const ShadowCaster& getCaster(int i) const { return casters[i]; }
    bool isSelfShadow() const { return selfShadow; }
    bool isDirectional() const { return directional; }
    Mesh* getVolume() const { return volume.get(); }
    const ScreenQuad& getQuad() const { return quad; }

private:
    // The counting draws' states: no depth or colour written (ZERO x source + ONE x frame),
    // stencil on with function ALWAYS and the reference, flat shading, drawn at once.
    void countingStates(int reference);
    // Gouraud shading, cull CCW, depth writes on, stencil and blending off, defer mode 1.
    void restoreStates();
    // The full-screen 0.4 multiply where the stencil is above LIT.
    void darken();

    Renderer* renderer;
    ShadowVolume builder;
    SmartPtr<Mesh> volume;
    ScreenQuad quad;
    bool selfShadow = false;
    int volumeFaces = 0;
    Array<ShadowCaster> casters;
    bool directional = false;
};
