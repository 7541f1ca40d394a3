#pragma once

// MeshContainer: one loaded scene. Sections of the class live in separate files by theme:
//   MeshContainer.cpp        construction, queries, animation and shadow switches, building
//   MeshContainerLink.cpp    link: names resolved, bounding box, bones, device displays
//   MeshContainerRender.cpp  render with a scene matrix
//   MeshContainerRecord.cpp  the scene cache record (serialize / import) and its file calls

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/mesh/BoundingBox.h"
#include "scene/nodes/SceneNodes.h"

class Mesh;
class Renderer;

// The mesh instances, lights, cameras, timers, routes and interpolators of one scene, with
// the key stores of its morphs, its bounding box and its shadow settings. Built by the scene
// reader with the add calls (or read from the scene cache), then linked once; from then on
// animated with update and drawn with render. Nodes refer to each other by plain pointers;
// the lists here keep them alive.
//
// Invariants: one parent name and one draw flag per mesh, one parent name per light, one
// key-store index per morph, each at the same index as its node.
class MeshContainer : public Object {
public:
    // An empty scene named "none".
    explicit MeshContainer(Renderer* renderer);
    MeshContainer(Renderer* renderer, const String& name);
    ~MeshContainer() override;
    MeshContainer(const MeshContainer&) = delete;
    MeshContainer& operator=(const MeshContainer&) = delete;

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    Renderer* getRenderer() const { return nodes.renderer; }

    // --- Queries by index: an index outside the list gives an empty pointer (or "") ---
    int getOneMeshCount() const { return nodes.meshes.getSize(); }
    int getOneLightCount() const { return nodes.lights.getSize(); }
    int getOneCameraCount() const { return nodes.cameras.getSize(); }
    int getPositionInterPolatorCount() const { return nodes.positionInterPolators.getSize(); }
    int getRotationInterPolatorCount() const { return nodes.rotationInterPolators.getSize(); }
    int getCoordInterPolatorCount() const { return nodes.coordInterPolators.getSize(); }
    int getOneTimerCount() const { return nodes.timers.getSize(); }
    int getOneRouteCount() const { return nodes.routes.getSize(); }
    SmartPtr<OneMesh> getOneMesh(int i) const;
    SmartPtr<Mesh> getMesh(int i) const;
    SmartPtr<OneLight> getOneLight(int i) const;
    SmartPtr<OneCamera> getOneCamera(int i) const { return nodes.getOneCamera(i); }
    SmartPtr<OnePositionInterPolator> getPositionInterPolator(int i) const;
    SmartPtr<OneRotationInterPolator> getRotationInterPolator(int i) const;
    SmartPtr<OneCoordInterPolator> getCoordInterPolator(int i) const;
    SmartPtr<OneTimer> getOneTimer(int i) const;
    SmartPtr<OneRoute> getOneRoute(int i) const;
    String getOneMeshParentName(int i) const;
    String getOneLightParentName(int i) const;
    // A mesh whose flag is false is not drawn (it still casts its shadow).
    bool getOneMeshDrawFlag(int i) const;
    void setOneMeshDrawFlag(int i, bool draw);
    // The morphs' key stores; an entry is empty once its keys were merged into an equal one.
    int getKeyValueSourceCount() const { return nodes.coordSources.getSize(); }
    SmartPtr<OneCoordInterPolatorKeyValueSource> getKeyValueSource(int i) const;
    // The entry of morph i in the key stores; -1 outside the list.
    int getKeyValueSourceIndex(int i) const;
    // The scene's own box (not a copy), in scene space.
    BoundingBox* getBoundingBox() { return &boundingBox; }

    // --- Queries by name: exact, first match; a missing name is fatal and gives an empty
    // pointer, and the caller carries on ---
    SmartPtr<Mesh> getMeshByName(const String& meshName) const { return nodes.getMeshByName(meshName); }
    SmartPtr<OneMesh> getOneMeshByName(const String& meshName) const { return nodes.getOneMeshByName(meshName); }
    SmartPtr<OneLight> getOneLightByName(const String& lightName) const { return nodes.getOneLightByName(lightName); }
    SmartPtr<OneCamera> getOneCameraByName(const String& cameraName) const
    {
        return nodes.getOneCameraByName(cameraName);
    }

    // --- Animation (see SceneAnimation.h) ---
    void update(double t);
    void startTimers(double t);
    void setTimersLoop(bool loop);
    // Every light's on flag, then its setAgain.
    void setLights(bool on);
    // Equal key stores of different morphs end up shared; then every morph takes its store.
    void shareCoordSources();
    void attachCoordSources();
    void prepareShadowInformation();

    // --- Shadows ---
    void setShadowCasting(const Vector& lightPosition, float extrusionLength, bool on);
    // Casting := not b.
    void disableShadowCasting(bool b) { shadowCasting = !b; }
    bool isShadowCasting() const { return shadowCasting; }
    const Vector& getShadowLightPosition() const { return shadowLightPosition; }
    float getShadowExtrusionLength() const { return shadowExtrusionLength; }

    // --- Drawing ---
    // Between the renderer's begin and end of scene: the lights re-applied with the scene
    // matrix; every mesh with triangles that is no bone placed by its world matrix x the
    // scene matrix and, when its draw flag is set, drawn between its callbacks (a pre-render
    // callback that returns false skips the draw, never the post-render one); while the scene
    // casts shadows, each such mesh (drawn or not) recorded with the global shadow object,
    // when there is one. World matrix 0 is left as it was.
    void render(Matrix sceneMatrix);

    // --- Building: each add returns the new entry's index ---
    // A new node of that name and geometry, appended with appendOneMesh.
    int addOneMesh(const SmartPtr<Mesh>& geometry, const String& meshName, const String& parentName);
    // The node, its parent's name and a draw flag of true.
    int appendOneMesh(const SmartPtr<OneMesh>& node, const String& parentName);
    int addLight(const SmartPtr<OneLight>& light, const String& parentName);
    int addCamera(const SmartPtr<OneCamera>& camera);
    int addTimer(const SmartPtr<OneTimer>& timer);
    int addPositionInterPolator(const SmartPtr<OnePositionInterPolator>& interpolator);
    int addRotationInterPolator(const SmartPtr<OneRotationInterPolator>& interpolator);
    // The morph, its key store appended to the stores, and that store's index.
    int addCoordInterPolator(const SmartPtr<OneCoordInterPolator>& interpolator);
    // A route of the four names, appended with appendRoute.
    int addRoute(const String& fromNode, const String& fromField, const String& toNode, const String& toField);
    int appendRoute(const SmartPtr<OneRoute>& route);

    // --- Linking (after building or reading; may run again on a linked scene, which redoes
    // every step) ---
    // Routes bound; mesh parents, light parents and shared geometry resolved by name (the
    // last node of a name wins; a name that matches nothing leaves the reference as it was;
    // a parent that would close a cycle is refused and logged); a geometry with triangles
    // that only sharing nodes still hold becomes the first such node's own; key stores
    // shared and attached; the bounding box; bones; a device display for every mesh with
    // triangles that owns its geometry.
    void link();
    // The box of every mesh with triangles placed by its world matrix x m; then each owned
    // geometry's own box again in its own coordinates. Nothing drawable: min 10000 and max
    // -10000 per axis, centre 0.
    void generateBoundingBox(const Matrix& m);
    // After an update at time 0: when any mesh is named "...bone..." (any case), such meshes
    // become bones and every other mesh is skinned by all of them, in list order.
    void setupBones();
    // Whether any mesh has triangles: a scene without is nothing to draw (markers, cameras
    // or lights alone, or nothing at all).
    bool hasSomethingToDraw() const;

    // --- Scene cache (see MeshContainerRecord.cpp) ---
    // Shares equal key stores, binds every morph to its store, then writes the scene.
    void serialize(wFile* file) override;
    // importChecked without its answer.
    void import(wFile* file) override;
    // Replaces the scene by the one the file holds, not linked yet; the shadow casting is
    // off after it. A file that is not open, truncated, or whose counts, light types or
    // store indices cannot be right is rejected whole: fatal report, an empty scene, false.
    bool importChecked(wFile* file);
    // The same without the report: the caller says what follows.
    bool importUnreported(wFile* file);
    // The scene in a cache file, read but not linked; empty (after the fatal report) when
    // the file is missing or rejected.
    static SmartPtr<MeshContainer> readCache(Renderer* renderer, const String& fileName);
    // Writes the scene through the file layer, which packs a ".qvn" name and saves it whole
    // or not at all. False when the file could not be begun.
    bool writeCache(const String& fileName);

private:
    // Every list, the name ("none"), the box and the shadow casting back to a new scene's.
    void clear();
    bool readRecord(wFile* file);

    SceneNodes nodes;
    Array<String> meshParentNames;
    Array<String> lightParentNames;
    Array<bool> meshDrawFlags;
    String name;
    BoundingBox boundingBox;
    bool shadowCasting = false;
    Vector shadowLightPosition{0.0f, 0.0f, 0.0f};
    float shadowExtrusionLength = 0.0f;
};
