/*
 * Builds a router's matrix from its own source matrix and then multiplies in, in turn, the source
 * matrices of the routers reached through addRouter in the owner's matrixRouters. The walk is
 * capped, and the mutable flag lets each router report the cap only once.
 */
#include "remix/RemixMatrixRouter.h"

#include "core/Debug.h"
#include "remix/Remix.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"

RemixMatrixRouter::~RemixMatrixRouter() = default;

Matrix RemixMatrixRouter::zeroMatrix()
{
    Matrix zero;
    zero.scaleGlobal(0.0f);
    return zero;
}

Matrix RemixMatrixRouter::getMatrix() const
{
    // S0 x (S1 x (S2 ...)) taken from the left: the product is the same.
    Matrix result = sourceMatrix();
    const RemixMatrixRouter* at = this;
    // The loop condition fetches the next router and stops on null, which added returns for -1,
    // for an index out of range or when there is no owner.
    for (int followed = 0; const RemixMatrixRouter* next = at->added(); ++followed) {
        // Two routers naming each other would otherwise alternate forever; here the walk stops
        // after CHAIN_LIMIT routers and keeps the product built so far.
        if (followed == CHAIN_LIMIT) {
            if (!chainReported)
                debugLine("RemixMatrixRouter::getMatrix",
                          String("added routers still follow after ") + int(CHAIN_LIMIT) + ", the chain is cut there");
            chainReported = true;
            break;
        }
        result.multiplyInPlace(next->sourceMatrix());
        at = next;
    }
    return result;
}

const RemixMatrixRouter* RemixMatrixRouter::added() const
{
    if (addRouter == -1 || !owner || addRouter < 0 || addRouter >= owner->matrixRouters.getSize())
        return nullptr;
    return owner->matrixRouters[addRouter].get();
}

Matrix RemixMatrixRouter::sourceMatrix() const
{
    if (source == OWN_MATRIX)
        return matrix;
    Matrix result;
    // Without an owner, or when sceneNumber names no scene, the default matrix is returned.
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
