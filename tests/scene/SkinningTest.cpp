/*
 * Checks how a mesh's vertices are weighted to bones and moved by them. skinning::boneScore rates
 * a vertex against one bone's triangle corners, and skinning::chooseBones turns per-bone scores
 * into the k best bones with shares. The fixture builds real bone nodes, binds a mesh to them
 * through buildBoneWeights and createMeshDisplay, then moves bones and calls updateSkin to see
 * where the vertices land. Each fixture test makes its bones before calling skin, because skin
 * binds only the bones that exist at that point.
 */
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneMesh.h"
#include "scene/mesh/Skinning.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// One case: scores indexed by bone, k bones to keep, and the expected (weight, bone) pairs in the
// order chooseBones writes them.
struct ChoiceRow {
    const char* what;
    std::vector<float> scores;
    int k;
    std::vector<std::pair<float, int>> expected; // weight, bone
};

TEST(SkinningTest, BestBonesTakeTheirShareOfTheScores)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked row: scores {1, 3, 2} with k 2 keep bones 1 and 2 with shares 3/5 = 0.6 and 2/5 =
    // 0.4, so the dropped bone's score does not count towards the total.
    const ChoiceRow rows[] = {
        {"one bone takes everything", {5.0f}, 1, {{1.0f, 0}}},
        {"two bones by share, highest first", {1.0f, 3.0f}, 2, {{0.75f, 1}, {0.25f, 0}}},
        {"the two best of three", {1.0f, 3.0f, 2.0f}, 2, {{0.6f, 1}, {0.4f, 2}}},
        {"ties keep their order after the best", {2.0f, 2.0f, 5.0f}, 2, {{5.0f / 7.0f, 2}, {2.0f / 7.0f, 1}}},
        {"bones without triangles share equally", {0.0f, 0.0f}, 2, {{0.5f, 0}, {0.5f, 1}}},
        {"a lone bone without triangles still holds the vertex", {0.0f}, 1, {{1.0f, 0}}},
        {"a score that is not a number shares equally", {nan, 1.0f}, 2, {{0.5f, 0}, {0.5f, 1}}},
        {"no bones, no weights", {}, 0, {}},
    };
    for (const ChoiceRow& row : rows) {
        Array<OneWeightWithBoneId> weights;
        skinning::chooseBones(row.scores, row.k, weights);
        // Asserted first, so that indexing row.expected in the loop stays in bounds.
        ASSERT_EQ(weights.getSize(), int(row.expected.size())) << row.what;
        for (int i = 0; i < weights.getSize(); ++i) {
            EXPECT_FLOAT_EQ(weights[i].weight, row.expected[std::size_t(i)].first) << row.what;
            EXPECT_EQ(weights[i].boneId, row.expected[std::size_t(i)].second) << row.what;
        }
    }
}

TEST(SkinningTest, ScoreIsTheMeanInverseDistanceToTheBoneTriangles)
{
    // Two triangles of three corners each, one in the plane z = 0 and one in z = 4.
    const std::vector<Vector> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 4}, {1, 0, 4}, {0, 1, 4}};
    // 2 above the first triangle and 2 below the second: (1/2 + 1/2) / 2.
    EXPECT_FLOAT_EQ(skinning::boneScore(Vector(0.25f, 0.25f, 2), corners), 0.5f);
    // On a triangle the distance counts as 1e-7.
    EXPECT_NEAR(skinning::boneScore(Vector(0.25f, 0.25f, 0), corners), (1e7f + 0.25f) / 2.0f, 1.0f);
    // With no corners the score is 0, not a division by zero.
    EXPECT_EQ(skinning::boneScore(Vector(0, 0, 0), {}), 0.0f);
}

// A scene of bones built by hand: each bone a node with a small triangle around its origin,
// placed at x; the skinned mesh a row of vertices along x.
class SkinnedSceneTest : public ::testing::Test {
protected:
    // Each bone is a node at x with unit scale; without a triangle its mesh is empty, so every
    // vertex scores 0 against it.
    OneMesh* bone(float x, bool withTriangle = true)
    {
        SmartPtr<Mesh> geometry = new Mesh();
        if (withTriangle) {
            geometry->setMaterialCount(1);
            geometry->addVertices(3, true);
            geometry->getVertex(0).set(0, 0, 0);
            geometry->getVertex(1).set(0.1f, 0, 0);
            geometry->getVertex(2).set(0, 0.1f, 0);
            geometry->addTriangles(1, true);
            geometry->getTriangle(0).setVertices(0, 1, 2);
        }
        SmartPtr<OneMesh> node = new OneMesh(geometry, "bone");
        node->setScale(Vector(1, 1, 1));
        node->setTranslation(Vector(x, 0, 0));
        // Kept in bones, which holds the node alive and is the list skin binds.
        bones.push_back(node);
        return node.get();
    }

    // The skinned mesh, bound to the bones made so far, with a display so that it updates.
    SmartPtr<Mesh> skin(const char* name, std::initializer_list<float> xs)
    {
        SmartPtr<Mesh> mesh = new Mesh();
        mesh->setName(name);
        mesh->setMaterialCount(1);
        mesh->addVertices(int(xs.size()), true);
        int i = 0;
        for (float x : xs)
            mesh->getVertex(i++).set(x, 0, 0);
        mesh->addTriangles(1, true);
        // The modulo keeps the corners within the vertex count: with three vertices they are 0, 1,
        // 2, and with one vertex all three are 0.
        mesh->getTriangle(0).setVertices(0, 1 % i, 2 % i);
        owner = new OneMesh(mesh, name);
        owner->setScale(Vector(1, 1, 1));
        for (SmartPtr<OneMesh>& b : bones)
            mesh->bones.add(b.get());
        // The owner node is set before the weights are built and the display is made;
        // SkinWithoutDisplayChangesNothing shows that updateSkin moves nothing without the
        // display.
        mesh->ownerNode = owner.get();
        mesh->buildBoneWeights();
        mesh->createMeshDisplay(nullptr, true);
        return mesh;
    }

    void move(int b, float x)
    {
        bones[std::size_t(b)]->setTranslation(Vector(x, 0, 0));
        // move always pairs the new translation with setDirty.
        bones[std::size_t(b)]->setDirty();
    }

    std::vector<SmartPtr<OneMesh>> bones;
    SmartPtr<OneMesh> owner;
    // Collects the message boxes, read in BoneShareBuiltTwiceIsAnError.
    DebugCapture capture;
};

TEST_F(SkinnedSceneTest, OneBoneGivesEveryVertexTheWholeWeight)
{
    bone(0.0f);
    SmartPtr<Mesh> mesh = skin("arm", {1, 2, 3});
    ASSERT_EQ(mesh->boneWeights.getSize(), 3);
    for (const BoneWeight& w : mesh->boneWeights) {
        ASSERT_EQ(w.weights.getSize(), 1);
        EXPECT_FLOAT_EQ(w.weights[0].weight, 1.0f);
        EXPECT_EQ(w.weights[0].boneId, 0);
    }
    EXPECT_FALSE(mesh->needsBoneWeights);
    move(0, 5.0f);
    mesh->updateSkin();
    // Vertex 2 is at x 3, its one bone moves from 0 to 5 with weight 1, so it lands at 3 + 5 = 8.
    EXPECT_FLOAT_EQ(mesh->vertices[2].x, 8.0f);
}

TEST_F(SkinnedSceneTest, VertexOnABoneTriangleFollowsThatBone)
{
    bone(0.0f);
    bone(10.0f);
    SmartPtr<Mesh> mesh = skin("arm", {10.0f, 0.05f, 5.0f});
    const BoneWeight& onSecond = mesh->boneWeights[0];
    EXPECT_EQ(onSecond.weights[0].boneId, 1);
    EXPECT_GT(onSecond.weights[0].weight, 0.9999f);
    EXPECT_EQ(mesh->boneWeights[1].weights[0].boneId, 0);
    // The vertex at x 5 lies 5 from both bone triangles, so their scores are about equal.
    EXPECT_NEAR(mesh->boneWeights[2].weights[0].weight, 0.5f, 0.02f); // halfway between

    // The second bone moves 4 along x: its vertex goes with it, the middle one about half.
    move(1, 14.0f);
    mesh->updateSkin();
    EXPECT_NEAR(mesh->vertices[0].x, 14.0f, 1e-3f);
    EXPECT_NEAR(mesh->vertices[1].x, 0.05f, 1e-3f);
    // 5 + 0.5 · 4 = 7, within the 0.02 slack on the weight.
    EXPECT_NEAR(mesh->vertices[2].x, 7.0f, 0.1f);
}

TEST_F(SkinnedSceneTest, BonesWithoutTrianglesGiveNoNaNPositions)
{
    bone(0.0f, false);
    bone(10.0f, false);
    SmartPtr<Mesh> mesh = skin("arm", {1, 2, 3});
    for (const BoneWeight& w : mesh->boneWeights)
        for (const OneWeightWithBoneId& one : w.weights)
            EXPECT_FLOAT_EQ(one.weight, 0.5f);
    mesh->updateSkin();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(mesh->vertices[i].x));
        EXPECT_NEAR(mesh->vertices[i].x, float(i + 1), 1e-5f) << "bind pose keeps its place";
    }
    move(0, 2.0f);
    mesh->updateSkin();
    // Vertex 0 is at x 1 with weight 0.5 on the moved bone: 1 + 0.5 · 2 = 2.
    EXPECT_NEAR(mesh->vertices[0].x, 2.0f, 1e-5f);
}

TEST_F(SkinnedSceneTest, StaticMeshMovesRigidlyWithTheWeightedBones)
{
    bone(0.0f);
    bone(10.0f);
    SmartPtr<Mesh> mesh = skin("big static rock", {0.05f, 10.0f, 10.05f, 3.0f});
    move(0, 4.0f); // the first bone holds 1 of the 4 vertices fully, the others barely
    mesh->updateSkin();
    EXPECT_TRUE(mesh->isStaticSkin);
    ASSERT_EQ(mesh->boneAccu.getSize(), 2);
    // boneAccu holds one share per bone, and the shares sum to 1.
    EXPECT_NEAR(mesh->boneAccu[0] + mesh->boneAccu[1], 1.0f, 1e-5f);
    // Every vertex moves by the same amount: the share of the moved bone times 4.
    const float shift = mesh->vertices[0].x - 0.05f;
    EXPECT_NEAR(shift, 4.0f * mesh->boneAccu[0], 1e-4f);
    EXPECT_NEAR(mesh->vertices[1].x - 10.0f, shift, 1e-4f);
    EXPECT_NEAR(mesh->vertices[2].x - 10.05f, shift, 1e-4f);
    EXPECT_NEAR(mesh->vertices[3].x - 3.0f, shift, 1e-4f);
    EXPECT_GT(shift, 0.0f);
    EXPECT_LT(shift, 4.0f);
}

TEST_F(SkinnedSceneTest, SkinWithoutDisplayChangesNothing)
{
    bone(0.0f);
    SmartPtr<Mesh> mesh = new Mesh();
    mesh->setName("static");
    mesh->addVertices(1, true);
    mesh->getVertex(0).set(1, 2, 3);
    mesh->bones.add(bones[0].get());
    mesh->buildBoneWeights();
    move(0, 5.0f);
    mesh->updateSkin();
    EXPECT_FLOAT_EQ(mesh->vertices[0].x, 1.0f);
    // Without a display the skin is never prepared.
    EXPECT_FALSE(mesh->skinPrepared);
}

TEST_F(SkinnedSceneTest, StoredWeightsNamingMissingBonesAreSkipped)
{
    bone(0.0f);
    SmartPtr<Mesh> mesh = skin("arm", {1, 2, 3});
    // As a damaged file might leave them: a bone id past the bones, fewer bind positions.
    mesh->boneWeights[0].weights[0].boneId = 9;
    mesh->bindVertices.setSize(2);
    move(0, 1.0f);
    mesh->updateSkin();
    // Vertex 0's only weight names bone 9, past the one bone, so it keeps x 1; vertex 1 moves from
    // 2 to 3, and vertex 2 has no bind position once bindVertices shrinks to 2.
    EXPECT_FLOAT_EQ(mesh->vertices[0].x, 1.0f); // no usable weight: left in place
    EXPECT_FLOAT_EQ(mesh->vertices[1].x, 3.0f);
    EXPECT_FLOAT_EQ(mesh->vertices[2].x, 3.0f); // no bind position: left in place
}

TEST_F(SkinnedSceneTest, BoneShareBuiltTwiceIsAnError)
{
    bone(0.0f);
    SmartPtr<Mesh> mesh = skin("static", {1, 2, 3});
    mesh->buildBoneAccu();
    mesh->buildBoneAccu();
    // The second build raises exactly one box and leaves boneAccu at one entry.
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Mesh::buildBoneAccu - boneAccu not 0");
    EXPECT_EQ(mesh->boneAccu.getSize(), 1);
}

} // namespace
