#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/vrml/VrmlImport.h"
#include "tools/datagen/BenchEffectAssets.h"
#include "tools/datagen/PixelFont.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using pixels::channel;

class BenchEffectAssets : public DataSetFixture {};

// Three 5:3 pictures: each shows its letter, pixel for pixel of the font, on a field of its own
// colour. The homing planes add them onto the bench's sky as they fill the view: the fields
// are dark and the letters, lighter than any field, carry no blue.
TEST_F(BenchEffectAssets, ThePortraitsShowTheirLetterOnTheirOwnField)
{
    const int s = PortraitLayout::kScale;
    const int left = (PortraitLayout::kWidth - PixelFont::kWidth * s) / 2;
    const int top = (PortraitLayout::kHeight - PixelFont::kTallHeight * s) / 2;
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::string("portrait") + char('A' + i);
        SCOPED_TRACE(name);
        SmartPtr<Image> picture = loadImage(name.c_str(), nullptr);
        ASSERT_EQ(picture->getWidth(), 320);
        ASSERT_EQ(picture->getHeight(), 192);
        EXPECT_LE(largestDifference(pixelAt(*picture, 8, 8), PortraitLayout::kFields[i]), 6);
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x) {
                const std::uint32_t centre = pixelAt(*picture, left + x * s + s / 2, top + y * s + s / 2);
                const std::uint32_t expected =
                    PixelFont::tallPixel('A' + i, x, y) ? PortraitLayout::kLetter : PortraitLayout::kFields[i];
                EXPECT_LE(largestDifference(centre, expected), 8) << x << "," << y;
            }
    }
    EXPECT_GT(largestDifference(PortraitLayout::kFields[0], PortraitLayout::kFields[1]), 30);
    EXPECT_GT(largestDifference(PortraitLayout::kFields[1], PortraitLayout::kFields[2]), 30);
    for (std::uint32_t field : PortraitLayout::kFields) {
        EXPECT_LE(brightest(field), 64);
        EXPECT_GT(channel(PortraitLayout::kLetter, 16) + channel(PortraitLayout::kLetter, 8),
                  channel(field, 16) + channel(field, 8) + 120);
    }
    EXPECT_LE(channel(PortraitLayout::kLetter, 0), 8);
    EXPECT_TRUE(capture.boxes().empty());
}

// Fine specks: the shells lay the picture at 120 world units a repeat, so at 1024 pixels a
// speck is a tenth of a unit across against the half unit the coat stands out. The shells take
// their alpha from blue, which stays high in the bright specks; nothing reaches white.
TEST_F(BenchEffectAssets, TheFurIsFineBrightSpecksOnBlack)
{
    SmartPtr<Image> fur = loadImage("fur_alpha", nullptr);
    ASSERT_EQ(fur->getWidth(), kFurSide);
    ASSERT_EQ(kFurSide, 1024);
    int dark = 0, bright = 0, lightest = 0;
    for (int y = 0; y < kFurSide; ++y)
        for (int x = 0; x < kFurSide; ++x) {
            const std::uint32_t p = pixelAt(*fur, x, y);
            const int b = brightest(p);
            dark += b < 40;
            bright += b > 150 && channel(p, 0) > 130;
            lightest = std::max(lightest, b);
        }
    EXPECT_GT(dark, kFurSide * kFurSide * 3 / 4);
    EXPECT_GT(bright, kFurSide * kFurSide / 20);
    EXPECT_LT(lightest, 250);
}

// The plant's sphere map: a lit disc, black outside it. The terrain's gradient: smooth, with
// different colours at opposite corners. The sky: dim (the spheres are lit past white and the
// glow adds them again), darker and bluer at the top, with greyer clouds (in the upper half,
// where the sky's red stays below 35, a cloud lifts it).
TEST_F(BenchEffectAssets, SphereMapGradientAndSkyShowWhatTheirEffectsRelyOn)
{
    SmartPtr<Image> sphere = loadImage("tronic2", nullptr);
    ASSERT_EQ(sphere->getWidth(), 256);
    for (const auto& corner : {std::pair<int, int>{2, 2}, {253, 2}, {2, 253}, {253, 253}})
        EXPECT_LE(brightest(pixelAt(*sphere, corner.first, corner.second)), 12);
    EXPECT_GE(brightest(pixelAt(*sphere, 128 - 38, 128 - 45)), 200) << "the glint";
    // Red stays low, the glint's too: the bench adds the plant again for its glow.
    int mostRed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            mostRed = std::max(mostRed, channel(pixelAt(*sphere, x, y), 16));
    EXPECT_LE(mostRed, 70);

    SmartPtr<Image> gradient = loadImage("FARBVERL2", nullptr);
    ASSERT_EQ(gradient->getWidth(), 256);
    EXPECT_GT(largestDifference(pixelAt(*gradient, 0, 0), pixelAt(*gradient, 255, 255)), 120);
    for (int y = 0; y < 256; y += 5)
        for (int x = 1; x < 256; ++x)
            ASSERT_LE(largestDifference(pixelAt(*gradient, x - 1, y), pixelAt(*gradient, x, y)), 8) << x << "," << y;

    SmartPtr<Image> sky = loadImage("HIMMEL", nullptr);
    ASSERT_EQ(sky->getWidth(), 256);
    long topBlue = 0, topRed = 0, bottomRed = 0;
    int cloud = 0, lightest = 0;
    for (int x = 0; x < 256; ++x) {
        topBlue += channel(pixelAt(*sky, x, 2), 0);
        topRed += channel(pixelAt(*sky, x, 2), 16);
        bottomRed += channel(pixelAt(*sky, x, 253), 16);
        for (int y = 0; y < 256; ++y) {
            const std::uint32_t p = pixelAt(*sky, x, y);
            cloud += y < 128 && channel(p, 16) > 45;
            lightest = std::max(lightest, brightest(p));
        }
    }
    EXPECT_GT(topBlue, topRed * 2);
    EXPECT_LT(topRed, bottomRed);
    EXPECT_GT(cloud, 500);
    EXPECT_LE(lightest, 150);
    EXPECT_TRUE(capture.boxes().empty());
}

// Read by the engine: a group without geometry (an empty mesh), a ball and a box with a
// normal for every vertex pointing away from their centres, every face turned outwards in
// the engine's space, several hundred triangles in all. The scene stands within 5 units of
// the origin, whole in the bench's first view 10 units off, and its paints stay short of white
// under the bench's key light, thirteen times white.
TEST_F(BenchEffectAssets, TheFurSceneHasMeshesWithNormalsAndANodeWithoutGeometry)
{
    VrmlImport reader(nullptr);
    reader.loadVrml("envitest1");
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    ASSERT_TRUE(capture.boxes().empty());
    scene->link();
    scene->update(0.0);
    ASSERT_EQ(scene->getOneMeshCount(), 3);
    EXPECT_EQ(scene->getOneMesh(0)->getName(), "Group01");
    EXPECT_EQ(scene->getMesh(0)->getTriangleCount(), 0);
    int triangles = 0;
    for (int i = 1; i < 3; ++i) {
        Mesh& mesh = *scene->getMesh(i);
        SCOPED_TRACE(mesh.getName().getCString());
        triangles += mesh.getTriangleCount();
        ASSERT_EQ(mesh.getNormalCount(), mesh.getVertexCount());
        Vector centre(0.0f, 0.0f, 0.0f);
        for (int v = 0; v < mesh.getVertexCount(); ++v)
            centre.add(mesh.vertices[v]);
        centre.scale(1.0f / float(mesh.getVertexCount()));
        for (int v = 0; v < mesh.getVertexCount(); ++v) {
            EXPECT_NEAR(mesh.normals[v].length(), 1.0f, 1e-3f);
            EXPECT_GT(mesh.normals[v].dot(mesh.vertices[v] - centre), 0.0f) << v;
        }
        // Front faces are clockwise seen from outside in the engine's left-handed space.
        for (int t = 0; t < mesh.getTriangleCount(); ++t) {
            const Triangle& tri = mesh.triangles[t];
            const Vector a = mesh.vertices[tri.vertices[0]], b = mesh.vertices[tri.vertices[1]],
                         c = mesh.vertices[tri.vertices[2]];
            Vector n;
            n.cross(b - a, c - a);
            EXPECT_GT(n.dot((a + b + c) * (1.0f / 3.0f) - centre), 0.0f) << t;
            EXPECT_EQ(tri.normals[0], tri.vertices[0]);
        }
        const Matrix& world = scene->getOneMesh(i)->getWorldMatrix();
        for (int v = 0; v < mesh.getVertexCount(); ++v) {
            Vector p = mesh.vertices[v];
            p.transformPoint(world);
            EXPECT_LT(p.length(), 5.0f) << v;
        }
        const Color& paint = mesh.getMaterial(0).diffuse;
        EXPECT_LT(13.0f * std::max({paint.r, paint.g, paint.b}), 1.0f);
    }
    EXPECT_EQ(triangles, 732);
}
