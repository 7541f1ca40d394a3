// Moving a mesh with the scene: bone weights built once at link time, the per-frame skin on
// the processor (per vertex, or rigidly for a "static" mesh) and vertex morph keys. The
// arithmetic is in Skinning.h; this file feeds it the mesh's arrays and refills the display.

#include "scene/mesh/Mesh.h"

#include "core/Debug.h"
#include "scene/mesh/MeshDisplay.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OneMesh.h"
#include "scene/mesh/Skinning.h"

#include <vector>

namespace {

// Moves a mesh with its bones in two stages. buildBoneWeights runs while needsBoneWeights is set:
// it records the owner's and each bone's world matrices as the bind pose and stores each vertex
// placed in world space. It then picks up to skinning::kMaxBonesPerVertex bones per vertex by how
// each bone's placed triangles score against it. Each frame, updateSkin turns the bones' current
// world matrices into skin matrices. It then either blends every vertex by its own weights or, for
// a mesh whose name contains "static", moves all vertices by one matrix averaged by the bones'
// total weight shares. applyCoordinateKeys copies interpolated positions in instead, and every
// path ends by refilling only the display's positions.
Matrix worldOf(OneMesh* node) { return node ? node->getWorldMatrix() : Matrix(); }

int smallest(int a, int b, int c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

} // namespace

void Mesh::buildBoneWeights()
{
    if (!needsBoneWeights)
        return;
    const int boneCount = bones.getSize();
    // The bind pose is the owner's world matrix at this moment; a null owner gives a default
    // Matrix.
    skinMatrix = worldOf(ownerNode);

    boneBindMatrices.setSize(boneCount);
    std::vector<std::vector<Vector>> boneCorners(static_cast<std::size_t>(boneCount));
    for (int b = 0; b < boneCount; ++b) {
        boneBindMatrices[b] = worldOf(bones[b]);
        // A bone without a mesh keeps an empty list of placed triangles and is still scored.
        if (bones[b] && bones[b]->getMesh())
            boneCorners[std::size_t(b)] = skinning::placedTriangles(*bones[b]->getMesh(), boneBindMatrices[b]);
    }

    bindVertices.setSize(vertices.getSize());
    for (int v = 0; v < vertices.getSize(); ++v) {
        bindVertices[v] = vertices[v];
        bindVertices[v].transformPoint(skinMatrix);
    }

    boneWeights.setSize(0);
    boneWeights.setSize(vertices.getSize());
    // k is the bone count capped at kMaxBonesPerVertex; for example, with 2 bones and a larger
    // cap, k is 2.
    const int k = boneCount < skinning::kMaxBonesPerVertex ? boneCount : skinning::kMaxBonesPerVertex;
    std::vector<float> scores(std::size_t(boneCount), 0.0f);
    for (int v = 0; v < vertices.getSize(); ++v) {
        for (int b = 0; b < boneCount; ++b)
            scores[std::size_t(b)] = skinning::boneScore(bindVertices[v], boneCorners[std::size_t(b)]);
        skinning::chooseBones(scores, k, boneWeights[v].weights);
    }
    // Cleared only once every vertex has weights, so later calls do nothing until the flag is set
    // again, as a failed import does.
    needsBoneWeights = false;
}

namespace {

// S_b for every bone that has a bind matrix.
std::vector<Matrix> boneSkinMatrices(const Array<OneMesh*>& bones, const Array<Matrix>& bindMatrices,
                                     const Matrix& skinMatrix)
{
    // The skin matrix is inverted once for all bones. n is the shorter of the two lists, so bones
    // beyond the stored bind matrices get no skin matrix.
    Matrix inverseSkin = skinMatrix;
    inverseSkin.invert();
    const int n = bones.getSize() < bindMatrices.getSize() ? bones.getSize() : bindMatrices.getSize();
    std::vector<Matrix> matrices;
    matrices.reserve(std::size_t(n));
    for (int b = 0; b < n; ++b)
        matrices.push_back(skinning::skinMatrixOf(bindMatrices[b], worldOf(bones[b]), inverseSkin));
    return matrices;
}

} // namespace

void Mesh::updateSkin()
{
    if (!meshDisplay)
        return;
    // The name test runs once per mesh. A name containing "static" calls buildBoneAccu, which sets
    // isStaticSkin, so the mesh stays rigid from then on.
    if (!skinPrepared) {
        skinPrepared = true;
        if (name.find("static") >= 0)
            buildBoneAccu();
    }
    if (isStaticSkin) {
        applyStaticSkin();
        updateMeshDisplay(false, false, false, true);
        return;
    }
    const std::vector<Matrix> matrices = boneSkinMatrices(bones, boneBindMatrices, skinMatrix);
    // Stored weights and bind positions may come from a file whose lists disagree.
    const int n = smallest(vertices.getSize(), bindVertices.getSize(), boneWeights.getSize());
    for (int v = 0; v < n; ++v)
        skinning::skinPosition(bindVertices[v], boneWeights[v].weights, matrices, vertices[v]);
    updateMeshDisplay(false, false, false, true);
}

// Sums each bone's weight over all vertices and divides each sum by the grand total, so the shares
// add to 1. For example, weights 0.6 and 0.2 on bone 0 and 0.2 on bone 1 give 0.8 and 0.2. Weights
// naming a bone outside the list are skipped.
void Mesh::buildBoneAccu()
{
    if (boneAccu.getSize() != 0)
        fatalError("Mesh::buildBoneAccu - boneAccu not 0");
    const int boneCount = bones.getSize();
    boneAccu.setSize(0);
    boneAccu.setSize(boneCount);
    float total = 0.0f;
    for (const BoneWeight& vertex : boneWeights)
        for (const OneWeightWithBoneId& weight : vertex.weights) {
            if (weight.boneId < 0 || weight.boneId >= boneCount)
                continue;
            boneAccu[weight.boneId] += weight.weight;
            total += weight.weight;
        }
    // Set even when the total is too small, or NaN, to normalise; the raw sums then stay as the
    // shares.
    isStaticSkin = true;
    if (!(total > 1e-7f))
        return;
    for (float& share : boneAccu)
        share /= total;
}

void Mesh::applyStaticSkin()
{
    const std::vector<Matrix> matrices = boneSkinMatrices(bones, boneBindMatrices, skinMatrix);
    // Zeroed, then built entry by entry as the share-weighted sum of the bone skin matrices. Bones
    // without a share or without a matrix add nothing.
    Matrix blended;
    for (auto& row : blended.m)
        for (float& value : row)
            value = 0.0f;
    for (std::size_t b = 0; b < matrices.size() && int(b) < boneAccu.getSize(); ++b)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                blended.m[r][c] += boneAccu[int(b)] * matrices[b].m[r][c];
    const int n = vertices.getSize() < bindVertices.getSize() ? vertices.getSize() : bindVertices.getSize();
    for (int v = 0; v < n; ++v) {
        vertices[v] = bindVertices[v];
        vertices[v].transformPoint(blended);
    }
}

// Copies interpolated key positions into the vertices. A count mismatch is logged only once per
// mesh, because morphCountReported stays set; for example, 120 keys on 100 vertices morph the
// first 100.
void Mesh::applyCoordinateKeys(OneCoordInterPolator* interpolator)
{
    if (!interpolator)
        return;
    const int keyed = interpolator->getVertexCount();
    // Keys made for another vertex count would be read past their end; morph what both have.
    if (keyed != vertices.getSize() && !morphCountReported) {
        morphCountReported = true;
        debugLine("Mesh::applyCoordinateKeys", String("key positions:") + keyed + " vertices:" + vertices.getSize() +
                                                   " - morphing the first " + (keyed < vertices.getSize() ? keyed : vertices.getSize()) +
                                                   " of " + name);
    }
    const int n = keyed < vertices.getSize() ? keyed : vertices.getSize();
    for (int i = 0; i < n; ++i)
        vertices[i] = interpolator->getVertex(i);
    updateMeshDisplay(false, false, false, true);
}
