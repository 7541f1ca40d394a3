/*
 * Tests the renderer's sphere and cube environment textures. Each test builds textures through the
 * fixture's renderer and binds them to a stage with setTexture. It then checks one of four things:
 * the stage states and the texture transform the device received, the reports caught by
 * DebugCapture, the levels finalize uploads, or the pixels of a frame drawn between startFrame and
 * endFrame. A sphere texture maps camera-space normals through a fixed scale-and-offset matrix; a
 * view-relative one puts the camera's rotation in front of it. A cube texture looks up by
 * camera-space reflection vector with an identity transform.
 */
#include "tests/support/DebugCapture.h"
#include "tests/textures/TextureFixture.h"

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Device.h"
#include "render/CubeTexture.h"
#include "render/SphereTexture.h"

#include <cmath>
#include <vector>

namespace {

using EnvironmentTest = TextureFixture;

::testing::AssertionResult matrixNear(const float (&a)[4][4], const float (&b)[4][4], float tolerance = 1e-5f)
{
    // Stops at the first pair differing by more than the tolerance and names its row and column,
    // so a failing EXPECT shows where the matrices part.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > tolerance)
                return ::testing::AssertionFailure() << "element " << i << "," << j << ": " << a[i][j] << " vs "
                                                     << b[i][j];
    return ::testing::AssertionSuccess();
}

// Camera-space normal to sphere-map coordinates: diagonal (0.5, -0.5, 1, 1), offset (0.5, 0.5).
Matrix sphereMap()
{
    // With the offset in the fourth row, a normal (1, 0, z) gives u = 0.5 + 0.5 = 1 and v = 0.5,
    // while (0, 1, z) gives v = -0.5 + 0.5 = 0.
    return Matrix(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
}

// Asks the device itself, through RendererTestAccess, for the stage's texture transform, so the
// tests check what reached the device.
platform::Matrix deviceTextureTransform(Renderer* renderer, int stage)
{
    platform::Matrix m{};
    RendererTestAccess::device(renderer)->getTransform(platform::transformTexture(uint32_t(stage)), &m);
    return m;
}

// Builds an 8x8 sphere texture, fills its top image with one opaque colour and finalizes it so it
// can be bound; the tests using it check states and transforms, not texels.
SmartPtr<SphereTexture> filledSphere(Renderer* renderer)
{
    SmartPtr<SphereTexture> sphere = renderer->createSphereTexture();
    TextureFormat format;
    sphere->create(8, 8, false, format);
    sphere->getImage(0)->fill(0xFF808080);
    sphere->finalize();
    return sphere;
}

TEST_F(EnvironmentTest, ViewRelativeSphereUnbindsAndNextBindingAppliesTheCameraRotation)
{
    SmartPtr<SphereTexture> sphere = filledSphere(renderer);
    Matrix camera;
    camera.rotationY(0.7f);
    camera.setTranslation(3.0f, -2.0f, 9.0f);
    renderer->setViewTransform(camera);

    // Without view-relative mode the binding gives the plain sphere map even though the camera is
    // rotated.
    renderer->setTexture(1, sphere.get());
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXCOORDINDEX), uint32_t(TCI_CAMERASPACENORMAL));
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_COUNT2));
    EXPECT_TRUE(matrixNear(deviceTextureTransform(renderer, 1).m, sphereMap().m));

    // Turning view-relative mode on unbinds the texture from stage 1 and puts the stage back on
    // passthrough coordinates, so the binding after it must rebuild the transform.
    sphere->setViewRelative(true);
    EXPECT_EQ(RenderTexture::getBound(1), nullptr);
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXCOORDINDEX), uint32_t(TCI_PASSTHRU));
    renderer->setTexture(1, sphere.get());
    Matrix rotation;
    rotation.rotationY(0.7f);
    // The product applies the camera's 0.7 rad Y rotation to the normal before the scale and
    // offset; the camera's translation (3, -2, 9) plays no part.
    EXPECT_TRUE(matrixNear(deviceTextureTransform(renderer, 1).m, (rotation * sphereMap()).m));
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXCOORDINDEX), uint32_t(TCI_CAMERASPACENORMAL));

    // Replaced: the stage is back to its own coordinates and no transform.
    renderer->setTexture(1, nullptr);
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXCOORDINDEX), uint32_t(TCI_PASSTHRU));
    EXPECT_EQ(renderer->getTextureState(1, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_DISABLE));
    EXPECT_TRUE(matrixNear(deviceTextureTransform(renderer, 1).m, Matrix().m));
}

TEST_F(EnvironmentTest, TranslatingCameraGivesTheFixedTransform)
{
    SmartPtr<SphereTexture> sphere = filledSphere(renderer);
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    cube->create(4, false, TextureFormat());
    Matrix camera;
    camera.setTranslation(5.0f, 6.0f, -7.0f);
    renderer->setViewTransform(camera);
    // A pure translation has no rotation to fold in, so the fixed and the view-relative case must
    // both give the same matrices; SCOPED_TRACE tags each failure with its case.
    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative);
        sphere->setViewRelative(relative);
        cube->setViewRelative(relative);
        renderer->setTexture(0, sphere.get());
        renderer->setTexture(1, cube.get());
        EXPECT_TRUE(matrixNear(deviceTextureTransform(renderer, 0).m, sphereMap().m));
        // Cube maps get an identity transform and three reflection-vector coordinates, against the
        // sphere map's two.
        EXPECT_TRUE(matrixNear(deviceTextureTransform(renderer, 1).m, Matrix().m));
        EXPECT_EQ(renderer->getTextureState(1, TSS_TEXCOORDINDEX), uint32_t(TCI_CAMERASPACEREFLECTIONVECTOR));
        EXPECT_EQ(renderer->getTextureState(1, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_COUNT3));
    }
}

TEST_F(EnvironmentTest, CubeEdgeMustBeAPowerOfTwoButIsCreatedAnyway)
{
    DebugCapture capture;
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    // 100 is not a power of two: create reports it once, yet still builds the device texture and
    // six 100-wide face images.
    cube->create(100, false, TextureFormat());
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "CubeTexture::create - size must be power of two");
    EXPECT_NE(cube->getD3DTexture(), nullptr);
    ASSERT_EQ(cube->getImageCount(), 6);
    for (int face = 0; face < 6; ++face) {
        ASSERT_TRUE(cube->getImage(face));
        EXPECT_EQ(cube->getImage(face)->getWidth(), 100);
    }
}

TEST_F(EnvironmentTest, MissingFaceIsReportedAtFinalizeAndTheOthersGoUp)
{
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    // Edge 4 with the true flag gives the three levels 4, 2 and 1 checked below.
    cube->create(4, true, TextureFormat());
    for (int face = 0; face < 6; ++face)
        cube->getImage(face)->fill(0xFF000000u | uint32_t(face * 40));
    cube->setImage(3, SmartPtr<Image>());
    // The capture starts after create, so only finalize's reports are counted.
    DebugCapture capture;
    cube->finalize();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "CubeTexture::finalize - texture not initialized");

    auto* d3d = static_cast<platform::CubeTexture*>(cube->getD3DTexture());
    ASSERT_EQ(d3d->getLevelCount(), 3u);
    for (int face : {0, 1, 2, 4, 5}) {
        // Level 2 is the 1x1 end of the chain, so the halving reached the bottom.
        for (uint32_t level : {0u, 2u}) {
            platform::LockedRect locked{};
            ASSERT_TRUE(platform::succeeded(
                d3d->lockRect(platform::CubeFace(face), level, &locked, nullptr, platform::LockReadOnly)));
            // Blue face x 40 halves to itself; alpha 255 halves to 254.
            EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits),
                      (level ? 0xFE000000u : 0xFF000000u) | uint32_t(face * 40))
                << face << " " << level;
            d3d->unlockRect(platform::CubeFace(face), level);
        }
    }
}

// A cube the device refused is reported; finalize touches no device object.
TEST_F(EnvironmentTest, RefusedCubeIsReportedAndFinalizeSkipsIt)
{
    DebugCapture capture;
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    TextureFormat depth;
    depth.kind = 3; // a depth format cannot be a cube texture
    cube->create(8, false, depth);
    EXPECT_EQ(capture.count("CubeTexture::create - couldn't create"), 1);
    // The device refused, yet the face images still exist and can be filled; finalize then adds no
    // second report.
    EXPECT_EQ(cube->getD3DTexture(), nullptr);
    cube->getImage(0)->fill(0xFFFFFFFF);
    cube->finalize();
    EXPECT_EQ(capture.boxes().size(), 1u);
}

// Six small reflective quads facing the camera, each with normals that reflect the view ray
// along one axis; each must show that axis's face colour.
TEST_F(EnvironmentTest, ReflectiveQuadsShowTheFaceOfEachAxisDirection)
{
    const uint32_t colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    cube->create(8, false, TextureFormat());
    for (int face = 0; face < 6; ++face)
        cube->getImage(face)->fill(colors[face]);
    cube->finalize();

    // With the view along +z, the reflection of (0, 0, 1) off normal n is along n - (0, 0, 1)
    // scaled; +z itself comes from a normal at right angles to the view.
    const float s = std::sqrt(0.5f);
    // For face 0, with d = (0, 0, 1) and n = (-s, 0, -s): d·n = -s, so d - 2(d·n)n = (0, 0, 1) +
    // 2s(-s, 0, -s) = (-1, 0, 0), the -x face. Face 4's normal turns the ray back to -z.
    const float normals[6][3] = {{-s, 0, -s}, {s, 0, -s}, {0, -s, -s}, {0, s, -s}, {0, 0, -1}, {1, 0, 0}};
    startFrame();
    renderer->setTexture(0, cube.get());
    for (int face = 0; face < 6; ++face) {
        // Three quads to a row, 20 pixels apart and 12 square; the probe at (10 + 20 x column, 12
        // + 20 x row) lies 6 pixels inside each.
        const float px = float(4 + (face % 3) * 20), py = float(6 + (face / 3) * 20);
        const float x0 = worldX(px), x1 = worldX(px + 12), y0 = worldY(py), y1 = worldY(py + 12);
        const float* n = normals[face];
        std::vector<Vertex> v;
        for (auto corner : {std::pair<float, float>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            v.push_back({corner.first, corner.second, 50.0f, n[0], n[1], n[2], 0xFFFFFFFF});
        renderer->drawIndexedTriangles(makeVertices(v), quadIndices(), 0, -1);
    }
    const std::vector<uint32_t> pixels = endFrame();
    ASSERT_FALSE(pixels.empty());
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(near(pixel(pixels, 10 + (face % 3) * 20, 12 + (face / 3) * 20), colors[face], 2)) << face;
}

} // namespace
