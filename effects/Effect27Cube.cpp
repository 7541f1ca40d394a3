/*
 * Moves one box by its velocity and settles contact with the owner's other boxes. It counts how
 * many of the other box's corners lie inside it and steps back one velocity per corner.
 */
#include "effects/Effect27Cube.h"

#include "effects/Effect27.h"
#include "effects/common/MeshBox.h"

Effect27Cube::Effect27Cube(Effect27* effect) : owner(effect) {}

Effect27Cube::~Effect27Cube() = default;

void Effect27Cube::create(const Matrix& placement, const Vector& half, const Vector& speed, const String& textureName)
{
    world = placement;
    // inverseWorld is refreshed every time world changes, because cornersInside uses it to bring
    // another cube's corners into this cube's space.
    inverseWorld = placement;
    inverseWorld.invert();
    halfSize = half;
    velocity = speed;
    acceleration.set(0.0f, 0.0f, 0.0f);

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = false;
    mesh->getMaterial(0).textureNames.add(textureName);
    mesh->setTextureSetCount(1);
    mesh->addColors(1, true);
    mesh->getColor(0).set(0.5f, 0.5f, 0.5f, 1.0f);
    MeshBox::append(*mesh, Vector(0.0f, 0.0f, 0.0f), halfSize);
    mesh->createMeshDisplay(owner->renderer, false);
}

void Effect27Cube::step()
{
    velocity.add(acceleration);
    world.setTranslation(world.getTranslation() + velocity);
    inverseWorld = world;
    inverseWorld.invert();
    for (SmartPtr<Effect27Cube>& cube : owner->cubes)
        if (cube && cube.get() != this)
            collide(cube.get());
}

int Effect27Cube::cornersInside(const Effect27Cube& other) const
{
    int inside = 0;
    for (int c = 0; c < MeshBox::CORNERS; ++c) {
        Vector p = MeshBox::corner(c, other.halfSize);
        // The corner goes to world space through the other cube's matrix, then into this cube's
        // local frame, where this box is centred on the origin.
        p.transformPoint(other.world);
        p.transformPoint(inverseWorld);
        if (p.x >= -halfSize.x && p.x <= halfSize.x && p.y >= -halfSize.y && p.y <= halfSize.y &&
            p.z >= -halfSize.z && p.z <= halfSize.z)
            ++inside;
    }
    return inside;
}

void Effect27Cube::collide(Effect27Cube* other)
{
    Vector p = world.getTranslation();
    // Example: this cube at x = 0 and the other at x = 199, both with half size 100. The other's
    // four -x corners land at x = 99, inside this cube, so this cube moves back 4 x velocity.
    for (int n = cornersInside(*other); n > 0; --n)
        p.sub(velocity);
    world.setTranslation(p);
    inverseWorld = world;
    inverseWorld.invert();
}
