#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/mesh/Mesh.h"

class Effect27;

// One box of the colliding cubes: its placement (only the translation changes), motion and
// mesh. Each step moves it by its velocity and then steps it back once for every corner of
// another cube that lies inside it (bounds included).
class Effect27Cube : public Object {
public:
    // Identity matrices, zero vectors; the owner holds every cube.
    explicit Effect27Cube(Effect27* owner);
    ~Effect27Cube() override;

    // Placement, half extents, velocity, and the box mesh (in the cube's own space) showing
    // the named texture on every face.
    void create(const Matrix& world, const Vector& halfSize, const Vector& velocity, const String& textureName);
    // velocity += acceleration, translation += velocity, then collide with every other cube
    // of the owner in array order.
    void step();
    void collide(Effect27Cube* other);
    // How many of the other cube's corners lie inside this one.
    int cornersInside(const Effect27Cube& other) const;

    Matrix world;
    Matrix inverseWorld;
    Vector velocity{0.0f, 0.0f, 0.0f};
    Vector acceleration{0.0f, 0.0f, 0.0f};
    Vector halfSize{0.0f, 0.0f, 0.0f};
    SmartPtr<Mesh> mesh;
    // Not owned.
    Effect27* owner;
};
