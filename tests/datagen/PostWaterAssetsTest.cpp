#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"

#include <cmath>
#include <cstdlib>

namespace {

using pixels::channel;

// The one mesh of a built scene, read as the engine reads it (engine space).
SmartPtr<Mesh> onlyMesh(const char* name)
{
    VrmlImport reader(nullptr);
    reader.loadVrml(name);
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    EXPECT_EQ(scene->getOneMeshCount(), 1) << name;
    return scene->getOneMeshCount() > 0 ? scene->getMesh(0) : SmartPtr<Mesh>();
}

struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
};
Box boxOf(const Mesh& mesh)
{
    Box b;
    for (const Vector& v : mesh.vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], c[k]);
            b.hi[k] = std::max(b.hi[k], c[k]);
        }
    }
    return b;
}

} // namespace

class PostWaterAssets : public DataSetFixture {};

// The strip distorter samples one row per strip: rows must differ, and each row holds one band.
TEST_F(PostWaterAssets, CopperBandsChangeDownTheRows)
{
    SmartPtr<Image> copper = loadImage("copper", nullptr);
    ASSERT_EQ(copper->getWidth(), 256);
    const uint32_t* p = copper->getPixels();
    int rowsThatDiffer = 0;
    for (int y = 8; y < copper->getHeight(); y += 8) {
        const uint32_t a = p[(y - 8) * 256 + 128], b = p[y * 256 + 128];
        if (std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) > 12)
            ++rowsThatDiffer;
        // Along a row the colour only drifts.
        EXPECT_LT(std::abs(channel(p[y * 256 + 120], 8) - channel(p[y * 256 + 136], 8)), 24) << "row " << y;
    }
    EXPECT_GT(rowsThatDiffer, copper->getHeight() / 8 / 2);
    EXPECT_TRUE(capture.boxes().empty());
}

// Ripple heights tile: across the seams the steps are no larger than inside the picture.
TEST_F(PostWaterAssets, WaterBumpIsGreyAndTilesWithoutSeams)
{
    SmartPtr<Image> bump = loadImage("water_bump", nullptr);
    ASSERT_EQ(bump->getWidth(), 256);
    ASSERT_EQ(bump->getHeight(), 256);
    const uint32_t* p = bump->getPixels();
    const auto grey = [&](int x, int y) { return channel(p[y * 256 + x], 8); };
    int inside = 0, seamX = 0, seamY = 0, lowest = 255, highest = 0;
    for (int i = 0; i < 256; ++i) {
        inside = std::max(inside, std::abs(grey(128, i) - grey(127, i)));
        inside = std::max(inside, std::abs(grey(i, 128) - grey(i, 127)));
        seamX = std::max(seamX, std::abs(grey(0, i) - grey(255, i)));
        seamY = std::max(seamY, std::abs(grey(i, 0) - grey(i, 255)));
        EXPECT_LE(std::abs(channel(p[i * 256 + i], 16) - channel(p[i * 256 + i], 0)), 4) << "grey";
        lowest = std::min(lowest, grey(i, i));
        highest = std::max(highest, grey(i, i));
    }
    EXPECT_LE(seamX, inside + 4);
    EXPECT_LE(seamY, inside + 4);
    EXPECT_GT(highest - lowest, 80) << "ripples, not a flat picture";
}

TEST_F(PostWaterAssets, RayPointsLieOnARisingSpiral)
{
    SmartPtr<Mesh> mesh = onlyMesh("intro_raypoints");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getVertexCount(), 120);
    EXPECT_GT(mesh->getTriangleCount(), 100);
    // Pairs of points wind twice round the y axis, moving out and up.
    float previousRadius = 0.0f, previousHeight = -1e9f, turned = 0.0f, previousAngle = 0.0f;
    for (int i = 0; i < 120; i += 2) {
        const Vector& v = mesh->vertices[i];
        const float radius = std::sqrt(v.x * v.x + v.z * v.z), angle = std::atan2(v.z, v.x);
        EXPECT_GT(radius, previousRadius);
        EXPECT_GT(v.y, previousHeight);
        if (i > 0)
            turned += std::remainder(angle - previousAngle, 6.2831853f);
        previousRadius = radius, previousHeight = v.y, previousAngle = angle;
    }
    EXPECT_NEAR(std::fabs(turned), 4.0f * 3.14159265f, 0.2f);
}

// One ray: long along +z from its base at the origin, thin across, drawn additively.
TEST_F(PostWaterAssets, LightRayIsALongThinAdditiveWedgeAlongZ)
{
    SmartPtr<Mesh> mesh = onlyMesh("fakeLightRay");
    ASSERT_TRUE(mesh);
    const Box b = boxOf(*mesh);
    EXPECT_NEAR(b.lo[2], 0.0f, 1e-3f);
    EXPECT_GT(b.hi[2], 100.0f);
    EXPECT_LT(b.hi[0] - b.lo[0], b.hi[2] / 20.0f);
    EXPECT_LT(b.hi[1] - b.lo[1], b.hi[2] / 20.0f);
    const Material& m = mesh->getMaterial(0);
    EXPECT_NE(m.blendOp, 0);
    EXPECT_EQ(m.srcBlend, 1);
    EXPECT_EQ(m.destBlend, 1);
}

TEST_F(PostWaterAssets, SwarmObjectIsASmallDartPointingAlongZ)
{
    SmartPtr<Mesh> mesh = onlyMesh("schwarmObject");
    ASSERT_TRUE(mesh);
    EXPECT_GE(mesh->getVertexCount(), 10);
    EXPECT_LE(mesh->getVertexCount(), 14);
    const Box b = boxOf(*mesh);
    // The nose is the one point furthest along +z, on the axis.
    EXPECT_GT(b.hi[2], 5.0f);
    EXPECT_LT(b.hi[2] - b.lo[2], 30.0f);
    for (const Vector& v : mesh->vertices)
        if (v.z == b.hi[2]) {
            EXPECT_NEAR(v.x, 0.0f, 1e-4f);
            EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        }
    EXPECT_EQ(mesh->getMaterial(0).blendOp, 0) << "opaque";
}
