#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

#include <functional>

class MeshContainer;
class Mesh;
class Texture;

// The frame of the aimed-copy effects (Effect41, Effect42): one copy of a small scene object
// at each of many points, all in one merged mesh with one material, every copy turned so that
// its local z axis points at `target` and shrunk with its distance from it. The subclass says
// where the points come from and where copy j stands; the per-frame update rewrites only the
// vertex positions.
//
// The fields are public: the owner writes target (and lengthScale) directly.
class AimedCopies : public Effect {
public:
    explicit AimedCopies(Renderer* renderer);
    ~AimedCopies() override;

    // Only while running, in passes 1 and 4: world 0 identity, the copies aimed, the display's
    // positions refreshed, drawn with whole objects sorted by depth (defer mode 2), defer mode
    // back to 1. Nothing without copies.
    void render(EngineObject* requester, int pass) override;

    // Vertex j x m + k of the merged mesh := shape[k] placed by the aim matrix of copy j's
    // position (m = the template's vertex count).
    void aimCopies();

    // Where copy j stands now.
    virtual Vector copyPosition(int j) const = 0;
    int getCopyCount() const { return copies; }

    // The size factor of a copy at that distance from the target: 1 at the target, falling
    // linearly to 0 at fadeDistance and staying 0 beyond.
    static float fadeFactor(float distance, float fadeDistance);
    // The placement of a copy at `position`: its z axis points at the target, x and y from the
    // up direction (0, 1, 0); scaled by the fade factor, and along z by lengthScale too.
    static Matrix aimMatrix(const Vector& position, const Vector& target, float fadeDistance, float lengthScale);
    // out[k] = shape[k] transformed as a point by `place`, k < count.
    static void placeCopy(const Vector* shape, int count, const Matrix& place, Vector* out);

    // All copies in one mesh with one material.
    SmartPtr<Mesh> mesh;
    // Not used for drawing.
    SmartPtr<Texture> texture;
    // One copy's vertices in object space (the template placed by its world matrices).
    Array<Vector> shape;
    // What the subclass places the copies by.
    Array<Vector> points;
    Vector target{0.0f, 0.0f, 0.0f};
    float fadeDistance = 100000.0f;
    float lengthScale = 1.0f;

protected:
    // Every object of the scene (in index order) whose mesh has triangles, with its world
    // matrix; nothing for a null scene.
    static void forEachMeshWithTriangles(MeshContainer* scene, const std::function<void(Mesh&, const Matrix&)>& visit);
    // target, fadeDistance and lengthScale to their defaults.
    void resetSettings();
    // Fetches the template scene (a missing one reports and gives no copies), makes the merged
    // mesh of `count` copies of every template object with triangles, advancing the loading
    // screen every max(count / 10, 1) points, and builds its display (none when empty).
    // time := 0.
    void buildCopies(const String& objectName, int count);

private:
    // Appends one copy of the template mesh; the first copy also fills shape.
    void appendCopy(Mesh& source, const Matrix& world, bool firstCopy);

    int copies = 0;
    // The first template mesh met gives the merged mesh its material, once per instance.
    bool materialPending = true;
};
