/*
 * Keeps any number of cubes in one mesh. setup appends a cube and marks the display for
 * rebuilding, and setCube rewrites one cube in place and marks only its positions. render does the
 * pending work in that order, then draws under world matrix 0 with the picture on stage 0.
 */
#include "effects/Effect34.h"

#include "effects/common/MeshBox.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

Effect34::Effect34(Renderer* owner) : Effect(owner) {}

Effect34::~Effect34() = default;

void Effect34::init(const char* textureName)
{
    time = 0.0;
    texture = RM_Texture::global().getTexture(textureName);
    displayDirty = false;
    positionsDirty = false;
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = false;
    mesh->getMaterial(0).textureNames.setSize(1);
    mesh->getMaterial(0).textureNames[0] = textureName;
    mesh->setTextureSetCount(1);
    mesh->addColors(1, false);
    mesh->getColor(0).set(0.5f, 0.5f, 0.5f, 1.0f);
}

// A null mesh counts as zero cubes, and 24 vertices give 3 cubes.
int Effect34::getCubeCount() const { return mesh ? mesh->getVertexCount() / MeshBox::CORNERS : 0; }

void Effect34::setup(const Vector& position, float size)
{
    MeshBox::append(*mesh, position, Vector(size, size, size));
    displayDirty = true;
}

void Effect34::setCube(int index, const Vector& position, float size)
{
    // Rejecting indices past the count keeps place from writing beyond the mesh's vertices.
    if (index < 0 || index >= getCubeCount())
        return;
    MeshBox::place(*mesh, MeshBox::CORNERS * index, position, Vector(size, size, size));
    positionsDirty = true;
}

void Effect34::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || (pass & PASS_GLOW) || pass == PASS_LAYER))
        return;
    renderer->setTexture(0, texture.get());
    renderer->setObjectTransform(transform, 0);
    // Each flag clears only after its work is done, so a setup and a move in the same frame both
    // take effect.
    if (displayDirty) {
        mesh->createMeshDisplay(renderer, true);
        displayDirty = false;
    }
    if (positionsDirty) {
        mesh->updateMeshDisplay(false, false, false, true);
        positionsDirty = false;
    }
    mesh->renderMeshDisplay();
}
