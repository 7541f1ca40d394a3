#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"
#include "core/MathHelpers.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneLight.h"
#include "scene/nodes/OnePlacedLight.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/ClipMirrorAssets.h"
#include "tools/datagen/SectionAssets.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

class ClipMirrorAssets : public DataSetFixture {};

// Normals one per vertex, of unit length; every solid wound to be seen from outside (its
// faces' cross products point out: the volume they enclose is positive) and every face turning
// the way its normals point; lit, one-sided materials; and `lamps` lamps. The vertices' lowest
// and highest coordinates (x, y, z) come back in lo and hi.
void expectLitSolids(MeshContainer& container, int lamps, int minVertices, int maxVertices, Vector& lo, Vector& hi)
{
    lo = Vector(1e9f, 1e9f, 1e9f);
    hi = Vector(-1e9f, -1e9f, -1e9f);
    int vertices = 0;
    for (int m = 0; m < container.getOneMeshCount(); ++m) {
        SmartPtr<Mesh> mesh = container.getMesh(m);
        ASSERT_TRUE(mesh);
        SCOPED_TRACE(mesh->getName().getCString());
        vertices += mesh->getVertexCount();
        ASSERT_EQ(mesh->getNormalCount(), mesh->getVertexCount());
        for (int i = 0; i < mesh->getVertexCount(); ++i) {
            const Vector& p = mesh->getVertex(i);
            lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            EXPECT_NEAR(mesh->getNormal(i).length(), 1.0f, 1e-3f);
        }
        int inward = 0;
        double volume = 0.0;
        for (int t = 0; t < mesh->getTriangleCount(); ++t) {
            const Triangle& tri = mesh->getTriangle(t);
            const Vector a = mesh->getVertex(tri.vertices[0]);
            Vector bc;
            bc.cross(mesh->getVertex(tri.vertices[1]), mesh->getVertex(tri.vertices[2]));
            volume += a.dot(bc) / 6.0;
            Vector n;
            n.cross(mesh->getVertex(tri.vertices[1]) - a, mesh->getVertex(tri.vertices[2]) - a);
            const Vector corners = mesh->getNormal(tri.normals[0]) + mesh->getNormal(tri.normals[1]) +
                                   mesh->getNormal(tri.normals[2]);
            // Faces shrunk to a point at a pole have no direction.
            if (n.length() > 1e-4f && n.dot(corners) <= 0.0f)
                ++inward;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_GT(volume, 100.0);
        EXPECT_FALSE(mesh->getMaterial(0).twoSided);
        EXPECT_TRUE(mesh->getMaterial(0).lighting);
    }
    EXPECT_GE(vertices, minVertices);
    EXPECT_LE(vertices, maxVertices);
    ASSERT_EQ(container.getOneLightCount(), lamps);
}

} // namespace

// The kaleidoscope keeps each copy's part inside its octant: the solids reach across all three
// walls from the centre, so that the walls cut them and the mirrored copies meet there. The
// section lights them by the scene's own lamps only and the effect multiplies their colours by
// its cube map: a key lamp and a fill lamp on the opposite side of the centre, and each
// solid's own colour glowing a little, keep every side in colour. Each shines in its own
// colour (the shine is added after the cube map, whose azure has little red to give).
TEST_F(ClipMirrorAssets, TheKaleidoscopeSceneIsColoredSolidsAcrossTheWallsWithTwoLamps)
{
    SmartPtr<MeshContainer> kaleidoscope = builtScene("kaleidoscope");
    EXPECT_TRUE(capture.boxes().empty());
    ASSERT_EQ(kaleidoscope->getOneMeshCount(), 5);
    Vector lo, hi;
    expectLitSolids(*kaleidoscope, 2, 200, 3000, lo, hi);
    const Vector key = static_cast<OnePlacedLight*>(kaleidoscope->getOneLight(0).get())->getLocation();
    const Vector fill = static_cast<OnePlacedLight*>(kaleidoscope->getOneLight(1).get())->getLocation();
    for (float c : {key.x, key.y, key.z})
        EXPECT_GT(c, 40.0f);
    for (float c : {fill.x, fill.y, fill.z})
        EXPECT_LT(c, -20.0f);
    EXPECT_GT(kaleidoscope->getOneLight(0)->getIntensity(), kaleidoscope->getOneLight(1)->getIntensity());
    EXPECT_GT(kaleidoscope->getOneLight(1)->getIntensity(), 0.5f);
    for (int m = 0; m < 5; ++m) {
        const Material& paint = kaleidoscope->getMesh(m)->getMaterial(0);
        EXPECT_NEAR(paint.emissive.r, kKaleidoscopeGlow * paint.diffuse.r, 0.01f) << m;
        EXPECT_NEAR(paint.emissive.g, kKaleidoscopeGlow * paint.diffuse.g, 0.01f) << m;
        EXPECT_NEAR(paint.emissive.b, kKaleidoscopeGlow * paint.diffuse.b, 0.01f) << m;
        EXPECT_NEAR(paint.specular.r, kKaleidoscopeShine * paint.diffuse.r, 0.01f) << m;
        EXPECT_NEAR(paint.specular.g, kKaleidoscopeShine * paint.diffuse.g, 0.01f) << m;
        EXPECT_NEAR(paint.specular.b, kKaleidoscopeShine * paint.diffuse.b, 0.01f) << m;
    }
    for (float c : {lo.x, lo.y, lo.z})
        EXPECT_LT(c, -40.0f);
    for (float c : {hi.x, hi.y, hi.z})
        EXPECT_GT(c, 40.0f);
    for (float c : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
        EXPECT_LE(std::fabs(c), 60.0f);
    std::set<std::uint32_t> colors;
    for (int m = 0; m < 5; ++m)
        colors.insert(kaleidoscope->getMesh(m)->getMaterial(0).diffuse.getARGB());
    EXPECT_EQ(colors.size(), 5u);
}

// The kaleidoscope moves this scene up to 80 units out along each axis and keeps each copy's
// part inside its octant: along every direction some vertex lies more than 80 units out, so the
// object reaches across all three walls however it is turned and its copies always meet
// there; and none lies beyond 96 units.
TEST_F(ClipMirrorAssets, TheSecondObjectReachesAcrossTheWallsWhicheverWayItTurns)
{
    SmartPtr<MeshContainer> object = builtScene("objectAsset2");
    EXPECT_TRUE(capture.boxes().empty());
    ASSERT_EQ(object->getOneMeshCount(), 1);
    Vector lo, hi;
    expectLitSolids(*object, 1, 200, 700, lo, hi);
    Mesh& mesh = *object->getMesh(0);
    float farthest = 0.0f;
    for (int i = 0; i < mesh.getVertexCount(); ++i)
        farthest = std::max(farthest, mesh.getVertex(i).length());
    EXPECT_LT(farthest, 96.0f);
    // Directions every 5 degrees of longitude and latitude.
    float shortestReach = 1e9f;
    for (int a = 0; a < 72; ++a)
        for (int b = 0; b <= 36; ++b) {
            const float lon = float(a) * 5.0f * kMathPi / 180.0f, lat = (float(b) * 5.0f - 90.0f) * kMathPi / 180.0f;
            const Vector d(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            float reach = -1e9f;
            for (int i = 0; i < mesh.getVertexCount(); ++i)
                reach = std::max(reach, mesh.getVertex(i).dot(d));
            shortestReach = std::min(shortestReach, reach);
        }
    EXPECT_GT(shortestReach, 82.0f);

    // The bench draws its line trails under a key light thirteen times white and adds the
    // object again for its glow: lit so, the paint's brightest channel stays near a quarter.
    // Its own lamp, which alone lights it in Part8, is as strong.
    const Color& paint = mesh.getMaterial(0).diffuse;
    const float brightest = std::max({paint.r, paint.g, paint.b});
    EXPECT_LT(13.0f * brightest, 0.3f);
    EXPECT_GT(object->getOneLight(0)->getIntensity() * brightest, 0.2f);
    EXPECT_GT(paint.r, paint.b) << "bronze";
}

// The bench's relief takes its alpha from this picture: the letter U of the pixel font.
TEST_F(ClipMirrorAssets, TheLetterUGivesTheReliefAlpha)
{
    const String alpha("QV-LOGO1U");
    SmartPtr<Image> image = loadImage("samplechecker", &alpha, 32, 32);
    ASSERT_EQ(image->getWidth(), 32);
    const auto a = [&](int x, int y) { return int(image->getPixels()[y * 32 + x] >> 24); };
    // The two stems and the bottom bar are the letters' grey, the inside of the U and the
    // border dark.
    for (const auto& [x, y] : {std::pair<int, int>{7, 10}, {24, 10}, {15, 28}})
        EXPECT_NEAR(a(x, y), kLogoLetterGrey, 12) << x << "," << y;
    EXPECT_LT(a(15, 10), 12);
    EXPECT_LT(a(1, 1), 12);
    EXPECT_LT(a(30, 30), 12);
}

TEST_F(ClipMirrorAssets, TheCubeMapHasSixDistinctFaces)
{
    std::set<std::uint32_t> corners;
    for (const char* suffix : {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"}) {
        SmartPtr<Image> face = loadImage(String("sv1_spheres") + suffix, nullptr);
        ASSERT_EQ(face->getWidth(), 128);
        ASSERT_EQ(face->getHeight(), 128);
        // A gradient: the first and last pixels differ.
        EXPECT_NE(face->getPixels()[0] & 0xF0F0F0u, face->getPixels()[128 * 128 - 1] & 0xF0F0F0u) << suffix;
        corners.insert(face->getPixels()[0] & 0xE0E0E0u);
    }
    EXPECT_EQ(corners.size(), 6u);
    EXPECT_TRUE(capture.boxes().empty());
}
