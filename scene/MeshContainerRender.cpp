// Drawing a scene: lights again with the scene matrix, then every mesh that has triangles and
// is no bone, placed by its world matrix x the scene matrix, with its callbacks around the
// draw, and recorded as a shadow caster while the scene casts shadows.

#include "scene/MeshContainer.h"

#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/SceneAnimation.h"
#include "scene/passes/ShadowCasterRecorder.h"
#include "scene/passes/WorldMatrix.h"

void MeshContainer::render(Matrix sceneMatrix)
{
    Renderer* renderer = nodes.renderer;
    if (!renderer)
        return;
    sceneAnimation::reapplyLights(nodes, sceneMatrix);
    const Matrix saved = renderer->getObjectTransform(0);
    ShadowCasterRecorder* shadow = shadowCasting ? getGlobalShadow() : nullptr;
    for (int i = 0; i < nodes.meshes.getSize(); ++i) {
        // Held for the draw: a callback may change the scene.
        const SmartPtr<OneMesh> node = nodes.meshes[i];
        const SmartPtr<Mesh> mesh = node ? node->getMesh() : SmartPtr<Mesh>();
        if (!mesh || mesh->getTriangleCount() == 0 || node->isBone())
            continue;
        renderer->setObjectTransform(node->getWorldMatrix() * sceneMatrix, 0);
        if (getOneMeshDrawFlag(i)) {
            if (node->callPreRender())
                mesh->renderMeshDisplay();
            node->callPostRender();
        }
        if (shadow)
            shadow->addCaster(mesh, shadowLightPosition, shadowExtrusionLength);
    }
    // World matrix 0 exactly as it was.
    WorldMatrix::setExact(*renderer, saved);
}
