/*
 * Tests render targets made through the renderer (plain, depth and cube) and the renderer's
 * wrapper of the device back buffer. A test usually creates a target and selects it with setTarget
 * inside a scene or frame. It then clears or draws, restores the target that getTarget returned,
 * and either samples the target as a texture or reads it back with getImage, which copies through
 * a kept system-memory texture. Fixture subclasses use adjustProfile to give a 16-bit back buffer
 * or a 128-texel size limit. DebugCapture catches the reports, and reset is expected to rebuild
 * every target at its requested size.
 */
#include "tests/support/DebugCapture.h"
#include "tests/textures/TextureFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/CubeRenderTarget.h"
#include "render/DepthTarget.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <string>
#include <vector>

namespace {

using TargetTest = TextureFixture;

// A back buffer of R5G6B5.
class SixteenBitTargetTest : public TextureFixture {
protected:
    // The desktop mode becomes R5G6B5 and that format is marked usable as a render target, so a
    // target can follow the back buffer's format.
    void adjustProfile(platform::GfxProfile& profile) override
    {
        profile.desktopMode.format = platform::Format::R5G6B5;
        profile.renderTargetFormats[int(platform::Format::R5G6B5)] = true;
    }
};

// Shows the read-back copy that getImage keeps.
class PeekTarget : public RenderTarget {
public:
    using RenderTarget::RenderTarget;
    // systemTexture stays null until the first getImage and is then kept for later read-backs.
    platform::Texture* readBackCopy() const { return systemTexture; }
};

// Opaque red, green, blue and white for left-top, right-top, left-bottom and right-bottom, in the
// order of the boxes and probes below.
const uint32_t kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

TEST_F(TargetTest, PictureSurvivesTheRoundTripThroughATarget)
{
    // A 128x128 back buffer matches the target, so the full-size textured quad samples one texel
    // per pixel.
    ASSERT_TRUE(createRenderer(128, 128));
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(128, 128);
    ASSERT_NE(target->getD3DTexture(), nullptr);
    EXPECT_EQ(target->getWidth(), 128);

    startFrame();
    SmartPtr<RenderTarget> back = renderer->getTarget();
    renderer->setTarget(target.get());
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
    // Quadrants: x and y of -0.5..0.5 cover the target under the fixture's camera.
    const float h = 0.5f;
    // Each box is x0, y0, x1, y1 with y upward, so {-h, 0, 0, h} is the left-top quadrant.
    const float boxes[4][4] = {{-h, 0, 0, h}, {0, 0, h, h}, {-h, -h, 0, 0}, {0, -h, h, 0}};
    for (int q = 0; q < 4; ++q)
        renderer->drawIndexedTriangles(makeQuad(boxes[q][0], boxes[q][1], boxes[q][2], boxes[q][3], 50.0f, kQuadrants[q]),
                                       quadIndices(), 0, -1);
    // The saved back buffer is restored before the target is bound, so the target is only read as
    // a texture on stage 0.
    renderer->setTarget(back.get());
    renderer->setTexture(0, target.get());
    pointFilter(0);
    drawTexturedQuad(0, 0, 128, 128);
    const std::vector<uint32_t> pixels = endFrame();
    ASSERT_EQ(pixels.size(), 128u * 128u);
    // Probes are (x, y) with y downward, one well inside each quadrant.
    const int probes[4][2] = {{20, 20}, {100, 30}, {30, 100}, {110, 110}};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(near(pixel(pixels, probes[q][0], probes[q][1]), kQuadrants[q], 1)) << q;

    // The target's own read-back shows the same picture.
    SmartPtr<Image> image = target->getImage(0);
    ASSERT_EQ(image->getWidth(), 128);
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(near(image->getPixels()[probes[q][1] * 128 + probes[q][0]] | 0xFF000000, kQuadrants[q], 1)) << q;
}

TEST_F(SixteenBitTargetTest, FormatFollowsASixteenBitBackBuffer)
{
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(256, 256);
    EXPECT_EQ(target->getWidth(), 256);
    const TextureFormat format = target->getTextureFormat();
    EXPECT_EQ(format.bits, 16u);
    EXPECT_FALSE(format.alpha);

    // Read back as 5-6-5: fields shifted up with zero low bits, alpha 0.
    renderer->beginScene();
    SmartPtr<RenderTarget> back = renderer->getTarget();
    renderer->setTarget(target.get());
    renderer->clear(Renderer::CLEAR_TARGET, Color(1.0f, 1.0f, 0.0f, 1.0f), 0, 1.0f);
    renderer->setTarget(back.get());
    SmartPtr<Image> image = target->getImage(0);
    ASSERT_EQ(image->getWidth(), 256);
    // Yellow in 5-6-5 is red 31 and green 63; shifted up these read 31 << 3 = 0xF8 and 63 << 2 =
    // 0xFC, giving 0x00F8FC00.
    EXPECT_EQ(image->getPixels()[0], 0x00F8FC00u);
    // The last pixel shows the whole 256x256 surface was read, not only its first row.
    EXPECT_EQ(image->getPixels()[256 * 256 - 1], 0x00F8FC00u);
    // The wrapped back buffer reads the same way, not as 32-bit pixels.
    renderer->clear(Renderer::CLEAR_TARGET, Color(1.0f, 0.0f, 1.0f, 1.0f), 0, 1.0f);
    SmartPtr<Image> frame = back->getImage(0);
    ASSERT_EQ(frame->getWidth(), width);
    // Magenta gives red and blue 0xF8 each, so 0x00F800F8.
    EXPECT_EQ(frame->getPixels()[width * height - 1], 0x00F800F8u);
    renderer->endScene();
}

TEST_F(TargetTest, SecondReadBackReusesTheSystemMemoryCopy)
{
    // The wrapper is added to the renderer by hand so that its systemTexture can be watched.
    SmartPtr<PeekTarget> back = new PeekTarget(renderer);
    renderer->addRenderTarget(back.get());
    platform::Surface* color = nullptr;
    ASSERT_TRUE(platform::succeeded(RendererTestAccess::device(renderer)->getBackBuffer(0, &color)));
    back->setTarget(color);
    // The reference from getBackBuffer is released straight after setTarget; the wrapper goes on
    // using the surface afterwards.
    color->release();
    EXPECT_EQ(back->readBackCopy(), nullptr);
    back->getImage(0);
    platform::Texture* first = back->readBackCopy();
    ASSERT_NE(first, nullptr);
    back->getImage(0);
    EXPECT_EQ(back->readBackCopy(), first);
}

TEST_F(TargetTest, ResetRebuildsEveryTargetAtItsRequestedSizeClearedWhileTexturesKeepTheirTexels)
{
    SmartPtr<RenderTarget> plain = renderer->createRenderTarget();
    plain->create(64, 32);
    SmartPtr<DepthTarget> depth = renderer->createDepthTarget();
    depth->create(32, 32);
    SmartPtr<CubeRenderTarget> cube = new CubeRenderTarget(renderer);
    cube->create(16);
    SmartPtr<RenderTarget> back = renderer->getTarget();
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(4, 4, false, TextureFormat());
    texture->getImage(0)->fill(0xFF123456);
    texture->finalize();

    // Paint every target red first.
    renderer->beginScene();
    // The depth and cube targets are cast to RenderTarget so the initializer list holds one type.
    for (RenderTarget* t : {plain.get(), static_cast<RenderTarget*>(depth.get()), static_cast<RenderTarget*>(cube.get())}) {
        renderer->setTarget(t);
        renderer->clear(Renderer::CLEAR_TARGET, Color(1, 0, 0, 1), 0, 1.0f);
    }
    renderer->setTarget(back.get());
    renderer->endScene();
    // The red clear is confirmed before reset, so the black texels after it show the targets were
    // rebuilt cleared.
    EXPECT_EQ(plain->getImage(0)->getPixels()[0] & 0xFFFFFF, 0xFF0000u);

    ASSERT_TRUE(renderer->reset());
    struct Expect {
        RenderTarget* target;
        int w, h;
    };
    // Cube edge 16 gives 16x16 faces; each target must come back with colour and depth surfaces, a
    // texture and black RGB in every texel.
    for (const Expect e : {Expect{plain.get(), 64, 32}, Expect{depth.get(), 32, 32}, Expect{cube.get(), 16, 16}}) {
        ASSERT_NE(e.target->getColorSurface(), nullptr);
        ASSERT_NE(e.target->getDepthSurface(), nullptr);
        EXPECT_EQ(e.target->getColorSurface()->width(), uint32_t(e.w));
        EXPECT_EQ(e.target->getColorSurface()->height(), uint32_t(e.h));
        EXPECT_NE(e.target->getD3DTexture(), nullptr);
        SmartPtr<Image> image = e.target->getImage(0);
        ASSERT_EQ(image->getWidth(), e.w);
        for (int i = 0; i < e.w * e.h; ++i)
            ASSERT_EQ(image->getPixels()[i] & 0xFFFFFF, 0u) << e.w << " pixel " << i;
    }
    // The back-buffer wrapper holds the device's buffers again.
    ASSERT_NE(back->getColorSurface(), nullptr);
    EXPECT_EQ(back->getColorSurface()->width(), uint32_t(width));
    EXPECT_NE(back->getDepthSurface(), nullptr);
    // The back-buffer wrapper has no texture of its own after reset.
    EXPECT_EQ(back->getD3DTexture(), nullptr);

    auto* t = static_cast<platform::Texture*>(texture->getD3DTexture());
    platform::LockedRect locked{};
    ASSERT_TRUE(platform::succeeded(t->lockRect(0, &locked, nullptr, platform::LockReadOnly)));
    // The finalized texture still holds its 0xFF123456 texel while the targets lost their red.
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0xFF123456u);
    t->unlockRect(0);
}

TEST_F(TargetTest, WrappingOverOwnTextureIsReportedAndDoneAnyway)
{
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(16, 16);
    platform::Surface* color = nullptr;
    ASSERT_TRUE(platform::succeeded(RendererTestAccess::device(renderer)->getBackBuffer(0, &color)));
    DebugCapture capture;
    // The target already owns a texture; wrapping the back buffer over it reports once, yet the
    // surface and its size are still taken.
    target->setTarget(color);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "RenderTarget::setTarget - error");
    EXPECT_EQ(target->getColorSurface(), color);
    EXPECT_EQ(target->getWidth(), width);
    color->release();
}

TEST_F(TargetTest, CubeTargetEdgeMustBeAPowerOfTwoAndEachFaceIsDrawnApart)
{
    DebugCapture capture;
    SmartPtr<CubeRenderTarget> odd = new CubeRenderTarget(renderer);
    // 96 is not a power of two; the report is caught, but the cube keeps edge 96 and a device
    // texture.
    odd->create(96);
    ASSERT_GE(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "CubeRenderTarget:create - size must be power of two");
    EXPECT_EQ(odd->getEdge(), 96);
    EXPECT_NE(odd->getD3DTexture(), nullptr);

    SmartPtr<CubeRenderTarget> cube = new CubeRenderTarget(renderer);
    cube->create(8);
    SmartPtr<RenderTarget> back = renderer->getTarget();
    renderer->beginScene();
    for (int face = 0; face < 6; ++face) {
        cube->setFace(face);
        renderer->setTarget(cube.get());
        // Red is face/5, so faces 0 to 5 get red 0, 0.2, ..., 1, a different value on each face.
        renderer->clear(Renderer::CLEAR_TARGET, Color(float(face) / 5.0f, 0, 1, 1), 0, 1.0f);
    }
    renderer->setTarget(back.get());
    renderer->endScene();
    for (int face = 0; face < 6; ++face) {
        // setFace also chooses the face that getImage reads back.
        cube->setFace(face);
        SmartPtr<Image> image = cube->getImage(0);
        ASSERT_EQ(image->getWidth(), 8);
        EXPECT_TRUE(near(image->getPixels()[0] | 0xFF000000, Color(float(face) / 5.0f, 0, 1, 1).getARGB(), 1)) << face;
        // Red face/5 of 255 is face x 51; the whole face, not only its first texel.
        const uint32_t expected = 0xFF0000FFu | uint32_t(face * 51) << 16;
        for (int i = 0; i < 8 * 8; ++i)
            ASSERT_TRUE(near(image->getPixels()[i] | 0xFF000000, expected, 1)) << face << " texel " << i;
    }
}

TEST_F(TargetTest, BackBufferCopiedIntoATextureCanBeDrawn)
{
    SmartPtr<RenderTarget> back = renderer->getTarget();
    startFrame(0xFFFF0000);
    // Copies the red back buffer into the wrapper's own texture, whose width follows the back
    // buffer.
    back->buildTextureFromTarget();
    ASSERT_NE(back->getD3DTexture(), nullptr);
    EXPECT_EQ(back->getRequestedWidth(), width);
    // The blue clear after the copy shows the quad samples the copy: (8, 8) inside the 16x16 quad
    // is red, (30, 30) outside it is blue.
    renderer->clear(Renderer::CLEAR_TARGET, Color(0, 0, 1, 1), 0, 1.0f);
    renderer->setTexture(0, back.get());
    pointFilter(0);
    drawTexturedQuad(0, 0, 16, 16);
    const std::vector<uint32_t> pixels = endFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(near(pixel(pixels, 8, 8), 0xFFFF0000, 1));
    EXPECT_TRUE(near(pixel(pixels, 30, 30), 0xFF0000FF, 1));
}

TEST_F(TargetTest, DepthTargetBindsItsDepthBuffer)
{
    SmartPtr<DepthTarget> depth = renderer->createDepthTarget();
    depth->create(32, 16);
    ASSERT_NE(depth->getD3DTexture(), nullptr);
    EXPECT_TRUE(platform::isDepthFormat(depth->getD3DTexture()->format()));
    EXPECT_EQ(depth->getWidth(), 32);
    ASSERT_NE(depth->getDepthSurface(), nullptr);
    EXPECT_EQ(depth->getDepthSurface()->width(), 32u);
}

// A device that takes no texture wider or taller than 128.
class SmallTextureTargetTest : public TextureFixture {
protected:
    void adjustProfile(platform::GfxProfile& profile) override
    {
        // Textures wider or taller than 128 are refused, which makes the targets below fail.
        profile.caps.maxTextureWidth = profile.caps.maxTextureHeight = 128;
    }
};

// A target whose surfaces could not be made reports each failure once, and nothing afterwards
// reaches for the missing objects: read-back, binding, drawing into it and a reset go on.
TEST_F(SmallTextureTargetTest, FailedTargetsReportOnceAndLeaveTheirSurfacesAlone)
{
    struct Case {
        const char* name;
        std::vector<std::string> reports;
    };
    // Plain 256x16 breaks the width limit, depth 16x256 the height limit (twice, once per
    // texture), and cube edge 0 is both reported as no power of two and refused.
    const Case cases[] = {
        {"plain", {"RenderTarget::create - texturecreation failed"}},
        {"depth", {"DepthTarget::create - texturecreation failed", "DepthTarget::create - depthTextureCreation failed"}},
        {"cube",
         {"CubeRenderTarget:create - size must be power of two", "CubeRenderTarget::create - couldn't create"}},
    };
    // Keeping every target alive until the end makes the final reset deal with all three.
    std::vector<SmartPtr<RenderTarget>> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture capture;
        SmartPtr<RenderTarget> target;
        if (std::string(c.name) == "plain") {
            target = renderer->createRenderTarget();
            target->create(256, 16);
        } else if (std::string(c.name) == "depth") {
            SmartPtr<DepthTarget> depth = renderer->createDepthTarget();
            depth->create(16, 256);
            target = depth.get();
        } else {
            SmartPtr<CubeRenderTarget> cube = new CubeRenderTarget(renderer);
            cube->create(0);
            // A face is selected on the failed cube, so the read-back and binding below run with
            // one set.
            cube->setFace(3);
            target = cube.get();
        }
        kept.push_back(target);
        std::vector<std::string> texts;
        for (const auto& box : capture.boxes())
            texts.push_back(box.text);
        EXPECT_EQ(texts, c.reports);
        EXPECT_EQ(target->getColorSurface(), nullptr);
        EXPECT_EQ(target->getD3DTexture(), nullptr);

        // Clearing the capture means only reports from the read-back, binding and drawing below
        // are counted, and there must be none.
        capture.clear();
        SmartPtr<Image> image = target->getImage(0);
        ASSERT_TRUE(image);
        // The read-back gives an empty image, not a null one.
        EXPECT_TRUE(image->isEmpty());
        // Drawing into it lands in the back buffer; binding it binds nothing.
        SmartPtr<RenderTarget> back = renderer->getTarget();
        startFrame();
        renderer->setTarget(target.get());
        renderer->setTarget(back.get());
        renderer->setTexture(0, target.get());
        drawTexturedQuad(0, 0, 8, 8, 0xFF00FF00);
        renderer->setTexture(0, nullptr);
        const std::vector<uint32_t> pixels = endFrame();
        ASSERT_FALSE(pixels.empty());
        // An unbound stage reads opaque white: the quad shows its diffuse colour.
        EXPECT_TRUE(near(pixel(pixels, 4, 4), 0xFF00FF00, 1));
        EXPECT_TRUE(capture.boxes().empty());
    }
    // A reset tries again (and reports again) without touching the missing surfaces.
    DebugCapture capture;
    EXPECT_TRUE(renderer->reset());
    // Each failed creation is tried again on reset and reported exactly once more.
    EXPECT_EQ(capture.count("RenderTarget::create - texturecreation failed"), 1);
    EXPECT_EQ(capture.count("DepthTarget::create - texturecreation failed"), 1);
    EXPECT_EQ(capture.count("CubeRenderTarget::create - couldn't create"), 1);
    for (const SmartPtr<RenderTarget>& target : kept)
        EXPECT_EQ(target->getColorSurface(), nullptr);
}

// What is drawn into a cube target's face is what a lookup along that face's directions finds,
// the right way up: each face gets four quadrant colours, and a direction is aimed at the middle
// of each quadrant by the cube-map rule (major axis m, s and t in -1..1, row 0 at t = -1).
TEST_F(TargetTest, CubeTargetFacesAreSampledTheRightWayUp)
{
    struct Face {
        int major, majorSign; // the axis the face lies across
        int sAxis, sSign;     // s = sSign * direction[sAxis] / |major|
        int tAxis, tSign;     // t = tSign * direction[tAxis] / |major|
    };
    // Engine order -X, +X, -Y, +Y, -Z, +Z.
    const Face faces[6] = {{0, -1, 2, 1, 1, -1}, {0, 1, 2, -1, 1, -1}, {1, -1, 0, 1, 2, -1},
                           {1, 1, 0, 1, 2, 1},   {2, -1, 0, -1, 1, -1}, {2, 1, 0, 1, 1, -1}};
    // Quadrants left-top, right-top, left-bottom, right-bottom as (s, t) and their colour.
    const float quadrantST[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    // Red face x 40 + 20 (20 to 220) tells faces apart. Green is 0xE0 for right quadrants (bit 0)
    // and blue is 0xE0 for bottom ones (bit 1), each 0x20 otherwise; face 2, quadrant 3 gives
    // 0xFF64E0E0.
    auto color = [](int face, int quadrant) {
        return 0xFF000000u | uint32_t(face * 40 + 20) << 16 | uint32_t(quadrant & 1 ? 0xE0 : 0x20) << 8 |
               uint32_t(quadrant & 2 ? 0xE0 : 0x20);
    };

    SmartPtr<CubeRenderTarget> cube = new CubeRenderTarget(renderer);
    cube->create(16);
    ASSERT_NE(cube->getD3DTexture(), nullptr);
    SmartPtr<RenderTarget> back = renderer->getTarget();
    startFrame();
    // Screen quadrants under the fixture's camera; x = 0 and y = 0 split the target.
    const float boxes[4][4] = {{-2, 0, 0, 2}, {0, 0, 2, 2}, {-2, -2, 0, 0}, {0, -2, 2, 0}};
    // Every face gets its own clear and four quadrant quads, drawn while setFace selects it.
    for (int f = 0; f < 6; ++f) {
        cube->setFace(f);
        renderer->setTarget(cube.get());
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
        for (int q = 0; q < 4; ++q)
            renderer->drawIndexedTriangles(
                makeQuad(boxes[q][0], boxes[q][1], boxes[q][2], boxes[q][3], 50.0f, color(f, q)), quadIndices(), 0, -1);
    }
    renderer->setTarget(back.get());

    // Small quads whose camera-space normal is the lookup direction.
    renderer->setTexture(0, cube.get());
    pointFilter(0);
    // Binding a cube sets reflection-vector coordinates; overriding them with the camera-space
    // normal makes each quad's normal itself the lookup direction.
    renderer->setTextureState(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
    for (int f = 0; f < 6; ++f) {
        for (int q = 0; q < 4; ++q) {
            // For face 0 (-X), quadrant 1 (s 0.5, t -0.5): n[0] = -1, n[2] = 0.5 x 1 and n[1] =
            // -0.5 x -1, so n = (-1, 0.5, 0.5), which the rule maps back to s 0.5 and t -0.5.
            float n[3] = {0, 0, 0};
            n[faces[f].major] = float(faces[f].majorSign);
            n[faces[f].sAxis] = quadrantST[q][0] * float(faces[f].sSign);
            n[faces[f].tAxis] = quadrantST[q][1] * float(faces[f].tSign);
            // One column per face and one row per quadrant, each quad 6 pixels square on a
            // 10-pixel grid, so the probe at (5 + 10f, 5 + 10q) lies 3 pixels inside.
            const float px = float(2 + f * 10), py = float(2 + q * 10);
            const float x0 = worldX(px), x1 = worldX(px + 6), y0 = worldY(py), y1 = worldY(py + 6);
            std::vector<Vertex> v;
            for (auto corner : {std::pair<float, float>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
                v.push_back({corner.first, corner.second, 50.0f, n[0], n[1], n[2], 0xFFFFFFFF});
            renderer->drawIndexedTriangles(makeVertices(v), quadIndices(), 0, -1);
        }
    }
    // Stage 0 is left unbound and on passthrough coordinates, so the cube and the normal-based
    // lookup do not carry over into later drawing.
    renderer->setTexture(0, nullptr);
    renderer->setTextureState(0, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
    const std::vector<uint32_t> pixels = endFrame();
    ASSERT_FALSE(pixels.empty());
    for (int f = 0; f < 6; ++f)
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(near(pixel(pixels, 5 + f * 10, 5 + q * 10), color(f, q), 2)) << "face " << f << " quadrant " << q;
}

} // namespace
