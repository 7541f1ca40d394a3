/*
 * Computes skin weights and skinned positions from plain vectors and matrices. placedTriangles
 * turns a bone mesh into world-space corner triples, boneScore rates a point against those
 * triples, and chooseBones turns one score per bone into at most k normalised weights.
 * skinMatrixOf and skinPosition then move a bind position by those weights. boneScore reads the
 * corner list in groups of three, so placedTriangles pushes whole triangles only.
 */
#include "scene/mesh/Skinning.h"

#include "scene/mesh/Mesh.h"

#include <cmath>
#include <utility>

namespace skinning {

std::vector<Vector> placedTriangles(Mesh& boneMesh, const Matrix& world)
{
    std::vector<Vector> corners;
    const int positions = boneMesh.getVertexCount();
    corners.reserve(std::size_t(boneMesh.getTriangleCount()) * 3);
    for (const Triangle& triangle : boneMesh.triangles) {
        bool inside = true;
        // One corner outside the positions drops the whole triangle, so the corner count stays a
        // multiple of three.
        for (int c = 0; c < 3; ++c)
            inside = inside && triangle.vertices[c] >= 0 && triangle.vertices[c] < positions;
        if (!inside)
            continue;
        for (int c = 0; c < 3; ++c) {
            // The transform works on a copy, so the bone mesh's own position array is not written
            // through here.
            Vector corner = boneMesh.vertices[triangle.vertices[c]];
            corners.push_back(corner.transformPoint(world));
        }
    }
    return corners;
}

float boneScore(const Vector& point, const std::vector<Vector>& corners)
{
    const std::size_t triangles = corners.size() / 3;
    if (triangles == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t t = 0; t < triangles; ++t) {
        const float d = point.distanceToTriangle(corners[t * 3], corners[t * 3 + 1], corners[t * 3 + 2]);
        // The floor keeps a point lying on a triangle at a score of 1e7 rather than infinity. For
        // example, distances 1 and 0.5 give (1 + 2) / 2 = 1.5.
        sum += 1.0f / std::fmax(d, 1e-7f);
    }
    return sum / float(triangles);
}

void chooseBones(const std::vector<float>& scores, int k, Array<OneWeightWithBoneId>& weights)
{
    const int n = int(scores.size());
    std::vector<float> sorted(scores);
    std::vector<int> ids(scores.size());
    for (int b = 0; b < n; ++b)
        ids[std::size_t(b)] = b;
    // A descending exchange sort. The ids move with their scores, so sorted[i] stays the score of
    // bone ids[i].
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (sorted[std::size_t(j)] > sorted[std::size_t(i)]) {
                std::swap(sorted[std::size_t(i)], sorted[std::size_t(j)]);
                std::swap(ids[std::size_t(i)], ids[std::size_t(j)]);
            }
    if (k > n)
        k = n;
    float total = 0.0f;
    for (int i = 0; i < k; ++i)
        total += sorted[std::size_t(i)];
    // Example: scores {3, 1, 0} with k = 2 give total 4, so bone 0 gets 0.75 and bone 1 gets 0.25.
    // All-zero scores give 0.5 each. With k = 0 nothing is added and nothing is divided.
    const bool usable = total > 0.0f && std::isfinite(total);
    for (int i = 0; i < k; ++i) {
        OneWeightWithBoneId weight;
        weight.weight = usable ? sorted[std::size_t(i)] / total : 1.0f / float(k);
        weight.boneId = ids[std::size_t(i)];
        // Weights are appended to whatever the array already holds.
        weights.add(weight);
    }
}

Matrix skinMatrixOf(const Matrix& boneBind, const Matrix& boneWorld, const Matrix& inverseSkin)
{
    // The bind matrix is copied before inverting, so the caller's matrix is unchanged.
    Matrix inverseBind = boneBind;
    inverseBind.invert();
    return inverseBind * boneWorld * inverseSkin;
}

bool skinPosition(const Vector& bind, const Array<OneWeightWithBoneId>& weights, const std::vector<Matrix>& bones,
                  Vector& position)
{
    Vector sum(0.0f, 0.0f, 0.0f);
    bool any = false;
    for (const OneWeightWithBoneId& weight : weights) {
        if (weight.boneId < 0 || std::size_t(weight.boneId) >= bones.size())
            continue;
        Vector moved = bind;
        moved.transformPoint(bones[std::size_t(weight.boneId)]);
        sum.add(moved * weight.weight);
        any = true;
    }
    // When no weight named a valid bone, position keeps its previous value.
    if (any)
        position = sum;
    return any;
}

} // namespace skinning
