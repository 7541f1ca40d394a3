#include "remix/RemixMatrixRouter.h"

#include "remix/Remix.h"
#include "scene/OneCamera.h"
#include "scene/OneMesh.h"

RemixMatrixRouter::~RemixMatrixRouter() = default;

Matrix RemixMatrixRouter::getMatrix() const
{
    return resolve(owner ? owner->matrixRouters.getSize() : 0);
}

Matrix RemixMatrixRouter::resolve(int stepsLeft) const
{
    Matrix result = sourceMatrix();
    if (addRouter != -1 && owner && stepsLeft > 0 && addRouter >= 0 && addRouter < owner->matrixRouters.getSize()) {
        const RemixMatrixRouter* added = owner->matrixRouters[addRouter].get();
        if (added)
            result.multiplyInPlace(added->resolve(stepsLeft - 1));
    }
    return result;
}

Matrix RemixMatrixRouter::sourceMatrix() const
{
    if (source == OWN_MATRIX)
        return matrix;
    Matrix result;
    MeshContainer* scene = owner ? owner->getSceneContainer(sceneNumber) : nullptr;
    if (!scene)
        return result;
    if (source == SCENE_NODE) {
        SmartPtr<OneMesh> node = scene->getOneMeshByName(nodeName);
        if (node)
            result = node->getWorldMatrix();
    } else if (source == SCENE_CAMERA) {
        SmartPtr<OneCamera> camera = scene->getOneCameraByName(nodeName);
        if (camera)
            result = camera->getMatrix();
    }
    return result;
}
