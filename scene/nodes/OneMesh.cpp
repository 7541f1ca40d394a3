/*
 * Scene node transform and record. Getters of animated values evaluate interpolators at time 0 and
 * store the result, computeWorldMatrix combines them with the parent's matrix, and
 * updateWorldMatrix rebuilds only dirty nodes, parents before children. setParent rejects cycles,
 * so the walk up the parents always ends. The record keeps the transform values and the mesh only
 * when the node owns it, and import leaves interpolators, parent and callbacks as they are.
 */
#include "scene/nodes/OneMesh.h"

#include "core/Debug.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/mesh/RecordIO.h"

#include <vector>

OneMesh::OneMesh() : OneMesh(SmartPtr<Mesh>(), String()) {}

OneMesh::OneMesh(const SmartPtr<Mesh>& mesh, const String& name)
    : mesh(mesh), name(name), sourceName("noSource"), coordName("noCoord"), rotation(1.0f, 0.0f, 0.0f, 0.0f),
      translation(0.0f, 0.0f, 0.0f), scale(0.0f, 0.0f, 0.0f), scaleOrientation(1.0f, 0.0f, 0.0f, 0.0f)
{
}

OneMesh::~OneMesh() = default;

bool OneMesh::sharesSource() const { return sourceName != "noSource"; }

Vector OneMesh::getTranslation() { return animated(translationInterPolator, translation); }

Quaternion OneMesh::getRotation() { return animated(rotationInterPolator, rotation); }

Quaternion OneMesh::getScaleOrientation() { return animated(scaleOrientationInterPolator, scaleOrientation); }

Vector OneMesh::getScale()
{
    if (scaleInterPolator) {
        scale = scaleInterPolator->evaluate(0.0f);
        scale.multiply(Vector(10.0f, 10.0f, -10.0f));
    }
    return scale;
}

bool OneMesh::setParent(OneMesh* newParent)
{
    // Walks up from the new parent. A null parent is accepted at once, and this node as its own
    // parent is refused on the first step.
    for (OneMesh* node = newParent; node; node = node->parent) {
        if (node == this) {
            debugLine("OneMesh::setParent", String("parent chain leads back to the node:") + name);
            return false;
        }
    }
    parent = newParent;
    // A new parent changes the world matrix, so it is rebuilt on the next request.
    dirty = true;
    return true;
}

void OneMesh::setPreRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2)
{
    preRender = callback;
    preRenderValue1 = value1;
    preRenderValue2 = value2;
}

void OneMesh::setPostRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2)
{
    postRender = callback;
    postRenderValue1 = value1;
    postRenderValue2 = value2;
}

bool OneMesh::callPreRender() { return preRender ? preRender(this, preRenderValue1, preRenderValue2) : true; }

void OneMesh::callPostRender()
{
    if (postRender)
        postRender(this, postRenderValue1, postRenderValue2);
}

void OneMesh::updateWorldMatrix()
{
    if (!dirty)
        return;
    // With no parent, or a clean parent whose matrix is current, only this node needs computing.
    if (!parent || !parent->dirty) {
        computeWorldMatrix();
        return;
    }
    // Parents first, from the highest dirty one down, without recursion: a long chain read
    // from a file must not run the stack out.
    std::vector<OneMesh*> chain;
    // Stops at the first clean ancestor. Example: a clean A above dirty B, C and this node gives
    // the chain [this, C, B], computed as B, C, this.
    for (OneMesh* node = this; node && node->dirty; node = node->parent)
        chain.push_back(node);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
        (*node)->computeWorldMatrix();
}

void OneMesh::computeWorldMatrix()
{
    const Matrix r = getRotation().getMatrix();
    const Matrix so = getScaleOrientation().getMatrix();
    const Vector s = getScale();
    Matrix inverseSo = so;
    inverseSo.invert();
    Matrix diagonal;
    diagonal.m[0][0] = s.x;
    diagonal.m[1][1] = s.y;
    diagonal.m[2][2] = s.z;
    // Scale is applied in the scale-orientation frame (undo SO, scale, redo SO) before the
    // rotation; with translation in row 3, the parent's matrix is multiplied last.
    Matrix w = inverseSo * diagonal * so * r;
    w.setTranslation(getTranslation());
    if (parent)
        w = w * parent->worldMatrix;
    worldMatrix = w;
    dirty = false;
}

Matrix OneMesh::getWorldMatrix()
{
    updateWorldMatrix();
    return worldMatrix;
}

void OneMesh::serialize(wFile* file)
{
    name.serialize(file);
    sourceName.serialize(file);
    coordName.serialize(file);
    // The last computed matrix as it stands; it is not rebuilt first.
    worldMatrix.serialize(file);
    rotation.serialize(file);
    translation.serialize(file);
    scale.serialize(file);
    scaleOrientation.serialize(file);
    // A node with a mesh and a source name writes tag 2 and no Mesh record.
    const std::int32_t tag = !mesh ? MESH_NONE : sharesSource() ? MESH_SHARED : MESH_OWN;
    recordIO::writeInt(file, tag);
    if (tag == MESH_OWN)
        mesh->serialize(file);
    recordIO::writeFlag(file, sphere);
    recordIO::writeFloat(file, sphereRadius);
    recordIO::writeFlag(file, skinned);
    recordIO::writeFlag(file, bone);
}

void OneMesh::import(wFile* file)
{
    name.import(file);
    sourceName.import(file);
    coordName.import(file);
    worldMatrix.import(file);
    rotation.import(file);
    translation.import(file);
    scale.import(file);
    scaleOrientation.import(file);
    // The old mesh is dropped whatever the tag; shared and empty nodes are left without one.
    mesh.release();
    if (recordIO::readInt(file) == MESH_OWN && !file->isDamaged()) {
        mesh = new Mesh();
        mesh->import(file);
    }
    sphere = recordIO::readFlag(file);
    sphereRadius = recordIO::readFloat(file);
    skinned = recordIO::readFlag(file);
    bone = recordIO::readFlag(file);
    // The imported transform may disagree with the imported world matrix, so the next request
    // rebuilds the matrix from the transform.
    dirty = true;
}
