#include "core/MathHelpers.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/SkyBox.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

constexpr std::uint32_t kMark = 0xFFE01010u;
constexpr std::uint32_t kField = 0xFF1030E0u;

} // namespace

class SkyBoxTest : public EffectFixture {
protected:
    SmartPtr<SkyBox> makeSky()
    {
        SmartPtr<SkyBox> sky = new SkyBox(renderer);
        sky->create("skymark");
        spy->name(sky.get(), "sky");
        return sky;
    }

    // The picture of every side: its top-left quarter marked, the rest one colour.
    void writeMarkedPicture()
    {
        Image image;
        image.allocate(64, 64);
        image.fill(kField);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.getPixels()[y * 64 + x] = kMark;
        image.saveJPG((dir.path() + "skymark").c_str(), 95);
    }

    // The application's camera lens, the eye at the origin turned by `rotation`.
    void perspectiveCamera(const Matrix& rotation)
    {
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
        renderer->setViewTransform(rotation);
        renderer->setObjectTransform(Matrix(), 0);
    }

    // The picture a pass leaves, the frame cleared to black first.
    std::vector<std::uint32_t> picture(SkyBox& sky, const Matrix& rotation, int pass)
    {
        startFrame();
        perspectiveCamera(rotation);
        sky.render(nullptr, pass);
        return endFrame();
    }

    pixels::Rect quarter(bool right, bool bottom) const
    {
        const float x0 = right ? 0.6f : 0.1f, y0 = bottom ? 0.6f : 0.1f;
        return pixels::fromFractions(x0, y0, x0 + 0.3f, y0 + 0.3f, width, height);
    }
};

TEST_F(SkyBoxTest, TheCubeHasEightCornersSixSidesOfTwoTrianglesAndOnePictureEverywhere)
{
    writeMarkedPicture();
    SmartPtr<SkyBox> sky = makeSky();
    Mesh* mesh = sky->getMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getVertexCount(), 8);
    EXPECT_EQ(mesh->getTriangleCount(), 12);
    ASSERT_EQ(mesh->getMaterialCount(), 6);
    for (int m = 0; m < 6; ++m) {
        ASSERT_EQ(mesh->getMaterial(m).textureNames.getSize(), 1);
        EXPECT_EQ(mesh->getMaterial(m).textureNames[0], "skymark");
        EXPECT_EQ(mesh->triangles[2 * m].material, m);
        EXPECT_EQ(mesh->triangles[2 * m + 1].material, m);
    }
    ASSERT_NE(mesh->getMeshDisplay(), nullptr);
    // Corners 5500 from the centre.
    EXPECT_NEAR(sky->getSize(), 6350.853f, 0.01f);
    EXPECT_NEAR(sky->getSize() * std::sqrt(3.0f) * 0.5f, 5500.0f, 0.01f);
}

// Pass 4 only clears; pass 32 asks nothing; 1, 2 and 16 clear and then draw (over everything
// in 1 and 2); 8 draws with the depth test and without clearing. The depth test is put back.
// The cube draws one buffer per side (a material each).
TEST_F(SkyBoxTest, EachPassClearsDrawsOrLeavesTheTargetAsItsBitsSay)
{
    writeMarkedPicture();
    SmartPtr<SkyBox> sky = makeSky();
    const struct {
        int pass;
        Seq steps;
    } cases[] = {
        {4, {"clear 3"}},
        {32, {}},
        {1, {"clear 3", "renderState ZFUNC=7", "draw x6", "renderState ZFUNC=3"}},
        {2, {"clear 3", "renderState ZFUNC=7", "draw x6", "renderState ZFUNC=3"}},
        {16, {"clear 3", "renderState ZFUNC=3", "draw x6", "renderState ZFUNC=3"}},
        {8, {"renderState ZFUNC=3", "draw x6", "renderState ZFUNC=3"}},
        // Bit 4 wins over the others, bit 32 over the drawing ones.
        {4 | 1, {"clear 3"}},
        {32 | 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        renderer->beginScene();
        perspectiveCamera(Matrix());
        const int from = spy->mark();
        sky->render(nullptr, c.pass);
        Seq steps;
        int draws = 0;
        for (const RendererSpy::Call& call : spy->between(from)) {
            if (call.kind == RendererRequest::DRAW_TRIANGLES) {
                if (++draws == 6)
                    steps.push_back("draw x6");
            } else if (call.kind == RendererRequest::CLEAR ||
                       (call.kind == RendererRequest::RENDER_STATE && call.index == RS_ZFUNC)) {
                steps.push_back(spy->describe(call));
            }
        }
        EXPECT_EQ(steps, c.steps);
        if (c.steps.empty()) {
            EXPECT_FALSE(spy->anything(from));
        }
        renderer->endScene();
    }
}

// Centred just in front of the eye along its view, scaled to the edge length, and set
// without the global object transform, which is put back afterwards.
TEST_F(SkyBoxTest, TheCubeStandsAtTheEyeMovedByTheNearDistance)
{
    writeMarkedPicture();
    SmartPtr<SkyBox> sky = makeSky();
    Matrix camera;
    camera.rotationY(0.5f * 3.14159265f);
    camera.setTranslation(10.0f, 20.0f, 30.0f);
    const Matrix expected = SkyBox::placement(camera, 0.25f);
    EXPECT_NEAR(expected.m[3][0], 10.25f, 1e-4f);
    EXPECT_NEAR(expected.m[3][1], 20.0f, 1e-4f);
    EXPECT_NEAR(expected.m[3][2], 30.0f, 1e-4f);
    EXPECT_NEAR(expected.m[0][0], SkyBox::edgeLength(), 1e-2f);
    EXPECT_NEAR(expected.m[1][1], SkyBox::edgeLength(), 1e-2f);

    Matrix global;
    global.setTranslation(0.0f, -100.0f, 0.0f);
    renderer->setGlobalObjectTransform(global);
    renderer->beginScene();
    perspectiveCamera(camera);
    const int from = spy->mark();
    sky->render(nullptr, 8);
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_TRUE(worlds[0].matrix.equals(expected));
    EXPECT_TRUE(renderer->getObjectTransform(0).equals(expected));
    EXPECT_TRUE(renderer->getGlobalObjectTransform().equals(global));
    renderer->endScene();
    renderer->setGlobalObjectTransform(Matrix());
}

// The marked quarter of the picture, looked at along +z and along +x, shows at the screen's
// top left, as the sides' texture coordinates put it; looking up (+y) it shows bottom right.
TEST_F(SkyBoxTest, EverySideShowsThePictureWhereItsCoordinatesPutIt)
{
    useFrame(64, 64);
    writeMarkedPicture();
    SmartPtr<SkyBox> sky = makeSky();
    Matrix alongZ;
    Matrix alongX;
    alongX.rotationY(0.5f * 3.14159265f);
    Matrix up;
    up.rotationX(-0.5f * 3.14159265f);
    const struct {
        const char* what;
        Matrix view;
        bool markRight, markBottom;
    } cases[] = {{"along +z", alongZ, false, false}, {"along +x", alongX, false, false}, {"up", up, true, true}};
    const auto rgb = [](std::uint32_t c, int shift) { return double((c >> shift) & 255u); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> frame = picture(*sky, c.view, 1);
        for (bool right : {false, true}) {
            for (bool bottom : {false, true}) {
                const std::uint32_t color = (right == c.markRight && bottom == c.markBottom) ? kMark : kField;
                EXPECT_TRUE(pixels::meanNear(frame, width, quarter(right, bottom), rgb(color, 16), rgb(color, 8),
                                             rgb(color, 0), 24))
                    << (right ? "right" : "left") << (bottom ? " bottom" : " top");
            }
        }
    }
}

// In pass 8 what lies nearer stays in front of the sky; pass 1 clears first and the sky
// covers the whole target.
TEST_F(SkyBoxTest, TheMirrorPassKeepsNearerPixelsAndTheFramePassCoversAll)
{
    writeMarkedPicture();
    SmartPtr<SkyBox> sky = makeSky();
    const pixels::Rect left = pixels::fromFractions(0.05f, 0.3f, 0.4f, 0.7f, width, height);
    for (int pass : {8, 1}) {
        SCOPED_TRACE(pass);
        startFrame();
        // An opaque green half at depth 0.01 of the orthographic camera, written to depth.
        renderer->setTexture(0, nullptr);
        renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
        renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->drawIndexedTriangles(makeQuad(-1.1f, -1.1f, 0.0f, 1.1f, 1.0f, 0xFF00FF00u), quadIndices(), 0, -1);
        renderer->resetTextureStates();
        perspectiveCamera(Matrix());
        sky->render(nullptr, pass);
        const std::vector<std::uint32_t> frame = endFrame();
        const pixels::Means m = pixels::mean(frame, width, left);
        if (pass == 8) {
            EXPECT_TRUE(pixels::meanNear(frame, width, left, 0, 255, 0, 4));
        } else {
            EXPECT_LT(m.g, 100.0);
        }
    }
}
