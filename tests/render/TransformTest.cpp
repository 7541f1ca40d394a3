/*
 * Tests how the Renderer builds transforms, the view port, texture bindings and clip planes and
 * passes them to the device. Device state is read back through RendererTestAccess::device, and for
 * pictures a frame is drawn and read back. placement makes matrices in which a product taken in
 * the wrong order shows up, and matrixNear compares them element by element. litExtent measures
 * what a draw lit, and CountingTexture logs which RenderTexture hooks the renderer calls on each
 * stage. The square test builds a new renderer per case at that case's size.
 */
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "core/Image.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"
#include "render/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::DeviceCall;

namespace {

// Two rotations about different axes plus a translation, so a product taken in the wrong order
// gives a different matrix.
Matrix placement(float angle, float x, float y, float z)
{
    Matrix m;
    m.rotationZ(angle);
    Matrix turn;
    turn.rotationY(angle * 0.5f);
    m = m * turn;
    m.setTranslation(x, y, z);
    return m;
}

::testing::AssertionResult matrixNear(const float (&a)[4][4], const float (&b)[4][4], float tolerance = 1e-4f)
{
    // Reports the first element off by more than the tolerance, with its row, column and both
    // values.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > tolerance)
                return ::testing::AssertionFailure() << "element " << i << "," << j << ": " << a[i][j] << " vs " << b[i][j];
    return ::testing::AssertionSuccess();
}

// Counts what the Renderer asks of a bound texture.
class CountingTexture : public RenderTexture {
public:
    // No device texture and no images: the class serves only to log the three stage hooks.
    platform::BaseTexture* getD3DTexture() override { return nullptr; }
    SmartPtr<Image> getImage(int) override { return SmartPtr<Image>(); }
    int getImageCount() override { return 0; }
    void applyStageStates(int stage) override { calls.push_back("apply " + std::to_string(stage)); }
    void resetStageStates(int stage) override { calls.push_back("reset " + std::to_string(stage)); }
    void updateTextureTransform(int stage) override { calls.push_back("update " + std::to_string(stage)); }
    std::vector<std::string> calls;
};

using TransformTest = RenderFixture;

TEST_F(TransformTest, ObjectTransformIsTheProductWithTheGlobalObjectTransform)
{
    const Matrix m = placement(0.4f, 1.0f, -2.0f, 3.0f);
    const Matrix t = placement(-1.1f, 0.5f, 0.25f, -4.0f);
    renderer->setGlobalObjectTransform(t);
    renderer->setObjectTransform(m, 0);
    // The object matrix comes first and the global one after: a point goes through m, then t.
    const Matrix expected = m * t;
    EXPECT_TRUE(matrixNear(renderer->getObjectTransform(0).m, expected.m));
    platform::Matrix onDevice{};
    // World slot 0 on the device must hold the same product, not just the renderer's copy.
    RendererTestAccess::device(renderer)->getTransform(platform::transformWorld(0), &onDevice);
    EXPECT_TRUE(matrixNear(onDevice.m, expected.m));
}

TEST_F(TransformTest, DeviceGetsTheInverseOfCameraTimesGlobalView)
{
    const Matrix k = placement(0.7f, 2.0f, 1.0f, -5.0f);
    const Matrix g = placement(-0.3f, 0.0f, 3.0f, 1.0f);
    renderer->setGlobalViewTransform(g);
    renderer->setViewTransform(k);
    // The getter returns the camera placement as given; only the device copy includes g and the
    // inversion.
    EXPECT_TRUE(matrixNear(renderer->getViewTransform().m, k.m));

    platform::Matrix view{};
    RendererTestAccess::device(renderer)->getTransform(platform::TransformView, &view);
    Matrix deviceView;
    std::copy(&view.m[0][0], &view.m[0][0] + 16, &deviceView.m[0][0]);
    // Multiplying back by k * g must give the identity, which checks that the device view is the
    // inverse without computing one.
    EXPECT_TRUE(matrixNear((k * g * deviceView).m, Matrix().m));

    // A flipped view negates the y column of the placement before inverting.
    renderer->viewFlipY = true;
    renderer->setViewTransform(k);
    // Cleared right after the call; the device view read below is the one set while the flag was
    // on.
    renderer->viewFlipY = false;
    RendererTestAccess::device(renderer)->getTransform(platform::TransformView, &view);
    std::copy(&view.m[0][0], &view.m[0][0] + 16, &deviceView.m[0][0]);
    Matrix flipped = k * g;
    for (int row = 0; row < 4; ++row)
        flipped.m[row][1] = -flipped.m[row][1];
    EXPECT_TRUE(matrixNear((flipped * deviceView).m, Matrix().m));
}

TEST_F(TransformTest, ViewPortIsRoundedAndSetsTheAspect)
{
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    // 0.4 rounds to 0, 639.6 to 640 and 480.2 to 480; the aspect is then 640 / 480 = 1.3333.
    renderer->setViewPort(ViewPort(0.4f, 0.0f, 639.6f, 480.2f, 0.1f, 0.9f));
    platform::Viewport vp{};
    RendererTestAccess::device(renderer)->getViewport(&vp);
    EXPECT_EQ(vp.x, 0u);
    EXPECT_EQ(vp.width, 640u);
    EXPECT_EQ(vp.height, 480u);
    EXPECT_FLOAT_EQ(vp.minZ, 0.1f);
    EXPECT_NEAR(renderer->getAspectRatio(), 1.3333f, 1e-4f);
    // The projection follows the new aspect.
    EXPECT_EQ(calls.count(DeviceCall::SetTransform, platform::TransformProjection), 1);
}

// The lit extent (columns x rows) of the pixels brighter than black.
struct Extent {
    int columns = 0;
    int rows = 0;
};

Extent litExtent(const std::uint32_t* pixels, int w, int h)
{
    // Bounds start outside the image so the first lit pixel sets all four; with nothing lit the
    // extent comes out as -w by -h, which fails the later check for more than 8 columns.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[y * w + x] & 0x00FFFFFF) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return {x1 - x0 + 1, y1 - y0 + 1};
}

struct SquareCase {
    const char* name;
    int windowWidth, windowHeight;
    int targetWidth, targetHeight; // 0: the back buffer
    bool orthographic;
};

// A 4 by 4 square at depth 20 must light as many columns as rows whatever the window or target
// shape, so the projection must follow the aspect of the surface drawn to.
TEST_F(TransformTest, ASquareFacingTheCameraIsSquareInAnyView)
{
    const SquareCase cases[] = {
        {"window 640 x 480", 640, 480, 0, 0, false},
        {"render-out 320 x 240", 320, 240, 0, 0, false},
        {"portrait 240 x 400", 240, 400, 0, 0, false},
        {"wide 800 x 200", 800, 200, 0, 0, false},
        {"target 256 x 256", 640, 480, 256, 256, false},
        {"target 512 x 128", 640, 480, 512, 128, false},
        {"orthographic 640 x 480", 640, 480, 0, 0, true},
    };
    for (const SquareCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh renderer at its window size.
        ASSERT_TRUE(createRenderer(c.windowWidth, c.windowHeight));
        renderer->beginScene();
        // Kept so the back buffer can be made the target again before the scene ends.
        SmartPtr<RenderTarget> back = renderer->getTarget();
        SmartPtr<RenderTarget> target;
        int w = c.windowWidth, h = c.windowHeight;
        if (c.targetWidth > 0) {
            target = renderer->createRenderTarget();
            target->create(c.targetWidth, c.targetHeight);
            renderer->setTarget(target.get());
            w = c.targetWidth;
            h = c.targetHeight;
        }
        // The view port matches the surface actually drawn to, target or window.
        renderer->setViewPort(ViewPort(0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f));
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
        // The engine's usual camera frustum, and an orthographic one that follows the aspect.
        renderer->setFrustum(c.orthographic ? Frustum(-30.0f, -30.0f, 30.0f, 30.0f, 1.0f, 100.0f, true)
                                            : Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
        renderer->setViewTransform(Matrix());
        renderer->setObjectTransform(Matrix(), 0);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->drawIndexedTriangles(makeQuad(-2.0f, -2.0f, 2.0f, 2.0f, 20.0f, 0xFFFFFFFF), quadIndices(), 0, -1);
        Extent extent;
        if (target) {
            // A target is read from its own image; the back-buffer cases read the presented frame
            // instead.
            renderer->setTarget(back.get());
            renderer->endScene();
            SmartPtr<Image> image = target->getImage(0);
            ASSERT_EQ(image->getWidth(), w);
            extent = litExtent(image->getPixels(), w, h);
        } else {
            renderer->endScene();
            renderer->present();
            const std::vector<uint32_t> pixels = readBack();
            extent = litExtent(pixels.data(), w, h);
        }
        EXPECT_GT(extent.columns, 8);
        // One pixel of slack for rounding at the square's edges.
        EXPECT_NEAR(extent.columns, extent.rows, 1);
    }
}

TEST_F(TransformTest, GlobalObjectTransformMovesWhatIsDrawn)
{
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
    Frustum f(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 100.0f, true);
    // With the aspect off, the square frustum scales x and y alike.
    f.setUseAspect(false);
    renderer->setFrustum(f);
    renderer->setViewTransform(Matrix());
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    Matrix shift;
    shift.setTranslation(0.25f, 0.0f, 0.0f);
    renderer->setGlobalObjectTransform(shift);
    renderer->setObjectTransform(Matrix(), 0);
    // A small square around the origin; the orthographic projection scales x and y by 2.003.
    renderer->drawIndexedTriangles(makeQuad(-0.05f, -0.05f, 0.05f, 0.05f, 50.0f, 0xFF00FF00), quadIndices(), 0, -1);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    ASSERT_EQ(pixels.size(), size_t(width * height));
    // For a width of 640: (0.25 * 2.003 + 1) * 0.5 * 640 = 480.24, so column 480 must be green.
    const int x = int(std::lround((0.25f * 2.003f + 1.0f) * 0.5f * float(width)));
    EXPECT_TRUE(near(pixel(pixels, x, height / 2), 0xFF00FF00));
    // The centre stays black, so the square moved rather than being drawn at the origin as well.
    EXPECT_TRUE(near(pixel(pixels, width / 2, height / 2), 0xFF000000));
}

TEST_F(TransformTest, BindingCallsTheTextureHooks)
{
    renderer->beginScene();
    CountingTexture a, b;
    renderer->setTexture(1, &a);
    renderer->setTexture(1, &a);
    // The first bind applies the stage states and updates the transform; binding the same texture
    // again only updates it.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"apply 1", "update 1", "update 1"}));
    renderer->setTexture(1, &b);
    // Binding another texture resets the stage states of the one it replaces.
    EXPECT_EQ(a.calls.back(), "reset 1");
    EXPECT_EQ(RenderTexture::getBound(1), &b);

    // A locked binding changes nothing until the next frame.
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    renderer->setTexture(1, &a);
    EXPECT_EQ(RenderTexture::getBound(1), &b);
    renderer->endScene();
    // A new scene lifts the lock, so the same bind now takes effect.
    renderer->beginScene();
    renderer->setTexture(1, &a);
    EXPECT_EQ(RenderTexture::getBound(1), &a);
    renderer->setTexture(1, nullptr);
    EXPECT_EQ(RenderTexture::getBound(1), nullptr);
}

TEST_F(TransformTest, DestroyedTextureLeavesTheTable)
{
    renderer->beginScene();
    {
        CountingTexture t;
        renderer->setTexture(0, &t);
        renderer->setTexture(2, &t);
    }
    // Destroying the texture clears each stage it was bound to.
    EXPECT_EQ(RenderTexture::getBound(0), nullptr);
    EXPECT_EQ(RenderTexture::getBound(2), nullptr);
}

class FourStageTransformTest : public RenderFixture {
protected:
    void adjustProfile(platform::GfxProfile& profile) override { profile.caps.maxTextureBlendStages = 4; }
};

TEST_F(FourStageTransformTest, StageBeyondTheDeviceIsNotBound)
{
    CountingTexture t;
    DebugCapture capture;
    // Stage 6 lies beyond the four stages: a message, no binding and no hook call.
    renderer->setTexture(6, &t);
    EXPECT_TRUE(capture.contains("Renderer::setTexture - Not enough texture blending stages"));
    EXPECT_EQ(RenderTexture::getBound(6), nullptr);
    EXPECT_TRUE(t.calls.empty());
}

TEST_F(TransformTest, ClipPlaneReachesTheDevice)
{
    renderer->setClipPlane(2, Quaternion(0.0f, 1.0f, 0.0f, -0.5f));
    float plane[4] = {};
    RendererTestAccess::device(renderer)->getClipPlane(2, plane);
    EXPECT_FLOAT_EQ(plane[1], 1.0f);
    EXPECT_FLOAT_EQ(plane[3], -0.5f);
    // All four coefficients in order (x, y, z, w = a, b, c, d), none of them zero.
    renderer->setClipPlane(1, Quaternion(0.25f, -0.5f, 0.75f, 2.0f));
    RendererTestAccess::device(renderer)->getClipPlane(1, plane);
    EXPECT_FLOAT_EQ(plane[0], 0.25f);
    EXPECT_FLOAT_EQ(plane[1], -0.5f);
    EXPECT_FLOAT_EQ(plane[2], 0.75f);
    EXPECT_FLOAT_EQ(plane[3], 2.0f);
    // Plane 2 is left as it was.
    RendererTestAccess::device(renderer)->getClipPlane(2, plane);
    // Still the (0, 1, 0, -0.5) set first: writing plane 1 leaves the other planes alone.
    EXPECT_FLOAT_EQ(plane[0], 0.0f);
    EXPECT_FLOAT_EQ(plane[1], 1.0f);
}

} // namespace
