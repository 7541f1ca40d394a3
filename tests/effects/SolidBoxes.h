#pragma once

#include "core/Color.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/MeshBox.h"
#include "render/EngineObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"

#include <vector>

// Scene objects for the tests of effects that draw the scene again: unlit boxes of flat
// colours in world space, drawn in the passes of a mask under world matrix 0 (times the
// renderer's global object transform), each with stage 0 unbound by its material. A box
// that is thin along one axis serves as a quad.
class SolidBoxes : public EngineObject {
public:
    SolidBoxes(Renderer* renderer, int passes) : renderer(renderer), passes(passes) {}

    // A box of half sizes `half` around `centre`; one-sided boxes cull their back faces.
    void add(const Vector& centre, const Vector& half, const Color& color, bool twoSided = true)
    {
        SmartPtr<Mesh> mesh = new Mesh();
        mesh->setMaterialCount(1);
        mesh->getMaterial(0).clearTextureStage = true;
        mesh->getMaterial(0).twoSided = twoSided;
        mesh->setTextureSetCount(1);
        mesh->addColors(1, false);
        mesh->getColor(0).set(color);
        MeshBox::append(*mesh, centre, half);
        mesh->resetBases();
        mesh->createMeshDisplay(renderer, false);
        meshes.push_back(mesh);
    }

    void render(EngineObject*, int pass) override
    {
        if (!(pass & passes))
            return;
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setObjectTransform(Matrix(), 0);
        for (const SmartPtr<Mesh>& mesh : meshes)
            mesh->renderMeshDisplay();
    }
    void update(double) override {}

private:
    Renderer* renderer;
    int passes;
    std::vector<SmartPtr<Mesh>> meshes;
};
