/*
 * Checks the game scene that the data-set tools build. builtScene gives the container. Each named
 * box mesh is measured against the GameSceneLayout constants for its lowest and highest y and its
 * square footprint. Each must be a closed box of eight corners and twelve triangles. Every corner
 * normal must agree, up to sign, with its triangle's geometric normal and must point away from the
 * box's centre.
 */
#include "tests/datagen/DataSetFixture.h"

#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "tools/datagen/ViewerAssets.h"

#include <cmath>

// The fixture supplies builtScene and capture, whose boxes() stays empty when the scene builds
// without raising a box.
class ViewerAssets : public DataSetFixture {};

// The game's scene: the plate's top 100 units below the origin, the column and the blocks
// standing on it; each a closed box of eight shared corners (one shadow outline each) whose
// triangles take the flat normal of their side, pointing out.
TEST_F(ViewerAssets, TheGameSceneIsAPlateFarBelowTheLightWithAColumnAndBlocksOnIt)
{
    using L = GameSceneLayout;
    SmartPtr<MeshContainer> game = builtScene("gameScene");
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_TRUE(game->getOneCameraByName("Camera01"));
    // Each row gives a box's expected lowest and highest y and half its side in x and z. The plate
    // hangs below kGroundY by its thickness; every other box rises from kGroundY.
    const struct {
        const char* name;
        float bottom, top, half;
    } boxes[] = {
        {"Ground01", L::kGroundY - L::kPlateThickness, L::kGroundY, L::kPlateHalf},
        {"Column01", L::kGroundY, L::kGroundY + L::kColumnHeight, L::kColumnHalf},
        {"Block01", L::kGroundY, L::kGroundY + L::kBlockHeight, L::kBlockHalf},
        {"Block02", L::kGroundY, L::kGroundY + L::kBlockHeight, L::kBlockHalf},
        {"Block03", L::kGroundY, L::kGroundY + L::kBlockHeight, L::kBlockHalf},
        {"Block04", L::kGroundY, L::kGroundY + L::kBlockHeight, L::kBlockHalf},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        SmartPtr<OneMesh> node = game->getOneMeshByName(box.name);
        ASSERT_TRUE(node && node->getMesh());
        Mesh& mesh = *node->getMesh();
        ASSERT_EQ(mesh.getVertexCount(), 8);
        ASSERT_EQ(mesh.getTriangleCount(), 12);
        // The bounds start at ±1e9 so that the first corner replaces both. The eight corners then
        // give the axis-aligned extent of the box.
        Vector lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (int i = 0; i < 8; ++i) {
            const Vector& p = mesh.getVertex(i);
            lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        EXPECT_NEAR(lo.y, box.bottom, 1e-3f);
        EXPECT_NEAR(hi.y, box.top, 1e-3f);
        // The x and z widths must both equal twice the half side, so each footprint is square.
        EXPECT_NEAR(hi.x - lo.x, 2.0f * box.half, 1e-3f);
        EXPECT_NEAR(hi.z - lo.z, 2.0f * box.half, 1e-3f);
        const Vector middle = (lo + hi) * 0.5f;
        for (int t = 0; t < 12; ++t) {
            const Triangle& tri = mesh.getTriangle(t);
            const Vector a = mesh.getVertex(tri.vertices[0]);
            Vector face;
            // The cross product of two edges from corner a gives the face normal. Its sign follows
            // the winding, so the check below compares by absolute dot product only.
            face.cross(mesh.getVertex(tri.vertices[1]) - a, mesh.getVertex(tri.vertices[2]) - a);
            face.normalize();
            for (int k = 0; k < 3; ++k) {
                const Vector& n = mesh.getNormal(tri.normals[k]);
                // A value near 1 means the stored normal is the unit flat normal of its side, with
                // either sign.
                EXPECT_NEAR(std::fabs(n.dot(face)), 1.0f, 1e-4f) << t;
                // This fixes the sign. Corner a lies on the side, so a − middle points outward
                // from the box, and a positive dot means the normal points out.
                EXPECT_GT(n.dot(a - middle), 0.0f) << t;
            }
        }
    }
    // The blocks stand off the column, around it.
    const Vector block = game->getOneMeshByName("Block01")->getMesh()->getVertex(0);
    // Both |x| and |z| of corner 0 must exceed kBlockAt − kBlockHalf (with 1e-3 slack), so Block01
    // sits off both axes and clear of the column.
    EXPECT_GT(std::fabs(block.x), L::kBlockAt - L::kBlockHalf - 1e-3f);
    EXPECT_GT(std::fabs(block.z), L::kBlockAt - L::kBlockHalf - 1e-3f);
}
