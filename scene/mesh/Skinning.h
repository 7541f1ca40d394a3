#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "scene/mesh/OneWeightWithBoneId.h"

#include <vector>

class Mesh;

// The arithmetic of bone skinning over plain data; Mesh drives it (MeshSkin.cpp).
namespace skinning {

// Bones that share one vertex at most.
constexpr int kMaxBonesPerVertex = 2;

// The corners of every triangle of a bone mesh placed by the bone's world matrix, three per
// triangle. Triangles naming a position the mesh lacks are left out.
std::vector<Vector> placedTriangles(Mesh& boneMesh, const Matrix& world);

// How strongly a point belongs to a bone: the mean over its triangles of 1 / distance, the
// distance taken as at least 1e-7. 0 without triangles.
float boneScore(const Vector& point, const std::vector<Vector>& corners);

// The k best-scoring bones, highest first (each place takes the largest later score in
// turn), weighted by their share of the chosen scores. Chosen bones whose scores add up to
// nothing usable (0, or not finite) share the vertex equally, so it never loses its place.
void chooseBones(const std::vector<float>& scores, int k, Array<OneWeightWithBoneId>& weights);

// Takes a bind-space position to where bone b has moved it: inverse(bind) x world x
// inverse(skin), with the skin matrix inverted once by the caller.
Matrix skinMatrixOf(const Matrix& boneBind, const Matrix& boneWorld, const Matrix& inverseSkin);

// The weighted sum of the bind position under each weight's bone matrix, from (0, 0, 0).
// Weights naming a bone outside the matrices are passed over; false when none was usable.
bool skinPosition(const Vector& bind, const Array<OneWeightWithBoneId>& weights, const std::vector<Matrix>& bones,
                  Vector& position);

} // namespace skinning
