/*
 * Tests an effect that turns an image into a grid of boxes, one per pixel, whose height comes from
 * the pixel's alpha and whose colour comes from its other channels. The fixture's make runs init
 * on the image before anything else, and every test then reads the resulting mesh, calls the
 * static pulse and turn helpers, or drives update and render while the spy records renderer
 * requests. Draws must happen between beginScene and endScene, and each check counts only requests
 * made after a spy mark, so the mark is always taken just before the call being judged.
 */
#include "effects/Effect5.h"
#include "render/DirectionalLight.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/MeshSummary.h"
#include "tests/support/EffectFixture.h"
#include "tests/support/ScreenProjection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// An empty pixel list fills every pixel with 0xFF808080u; otherwise the list is read by index, so
// it must hold at least w times h entries in row order.
SmartPtr<Image> picture(int w, int h, const std::vector<std::uint32_t>& pixels)
{
    SmartPtr<Image> image = new Image();
    image->allocate(w, h);
    for (int i = 0; i < w * h; ++i)
        image->getPixels()[i] = pixels.empty() ? 0xFF808080u : pixels[size_t(i)];
    return image;
}

class Effect5Test : public EffectFixture {
protected:
    SmartPtr<Effect5> make(const SmartPtr<Image>& image)
    {
        // Names the effect for the spy only after init, so the recorded requests from init carry
        // no label and later ones read as effect5.
        SmartPtr<Effect5> e = new Effect5(renderer);
        e->init(image);
        spy->name(e.get(), "effect5");
        return e;
    }

    // The lowest and highest y of box b's corners.
    static std::pair<float, float> heights(Mesh& mesh, int box)
    {
        // Starts from values any real corner replaces; this assumes each box owns exactly eight
        // consecutive vertices starting at 8 times its index.
        float low = 1e9f, high = -1e9f;
        for (int k = 0; k < 8; ++k) {
            low = std::min(low, mesh.getVertex(8 * box + k).y);
            high = std::max(high, mesh.getVertex(8 * box + k).y);
        }
        return {low, high};
    }
};

} // namespace

TEST_F(Effect5Test, OneBoxPerPixel)
{
    SmartPtr<Effect5> e = make(picture(32, 32, {}));
    Mesh& mesh = *e->mesh;
    MeshSummary expected;
    // A 32 by 32 picture gives 1024 boxes: 8 corners each make 8192 vertices, 12 triangles each
    // make 12288, and there is one colour per box.
    expected.vertices = expected.normals = 8192;
    expected.triangles = 12288;
    expected.colors = 1024;
    expected.lit = true;
    expected.twoSided = false;
    EXPECT_EQ(MeshSummary::of(mesh), expected);
    EXPECT_EQ(e->cellWidth, 11.0f);
    EXPECT_EQ(e->cellDepth, 11.0f);
    EXPECT_TRUE(e->transform.equals(Matrix()));
    EXPECT_EQ(e->time, 0.0);
    EXPECT_TRUE(e->displayDirty);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
}

// Box b = j x W + i stands on its grid cell; its height and colour come from the pixel: A / 1.5
// up and down, the colour channels over 255 with alpha 1.
TEST_F(Effect5Test, BoxesTakeHeightAndColorFromTheirPixels)
{
    // Box 0 traced: alpha 0xFF is 255, and 255 / 1.5 gives a half height of 170; red 0x33 is 51,
    // and 51 / 255 gives 0.2; green and blue, 102 and 153, give 0.4 and 0.6.
    SmartPtr<Effect5> e = make(picture(3, 2, {0xFF336699u, 0x00FFFFFFu, 0x80000000u, 0x30102030u, 0xFFFFFFFFu, 0x01000000u}));
    Mesh& mesh = *e->mesh;
    const struct {
        int box;
        float half;
        float r, g, b;
    } cases[] = {
        {0, 170.0f, 0.2f, 0.4f, 0.6f},
        {1, 0.0f, 1.0f, 1.0f, 1.0f}, // transparent: a flat box all the same
        {2, 128.0f / 1.5f, 0.0f, 0.0f, 0.0f},
        {3, 48.0f / 1.5f, 16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f},
        {4, 170.0f, 1.0f, 1.0f, 1.0f},
        {5, 1.0f / 1.5f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const auto h = heights(mesh, c.box);
        EXPECT_NEAR(h.first, -c.half, 1e-4f);
        EXPECT_NEAR(h.second, c.half, 1e-4f);
        const Color& color = mesh.getColor(c.box);
        EXPECT_NEAR(color.r, c.r, 1e-6f);
        EXPECT_NEAR(color.g, c.g, 1e-6f);
        EXPECT_NEAR(color.b, c.b, 1e-6f);
        EXPECT_EQ(color.a, 1.0f);
        // The cell: column i, row j, centred on the grid.
        const int i = c.box % 3, j = c.box / 3;
        const Vector& first = mesh.getVertex(8 * c.box);
        // Three columns of width 11 span 33 units, so centring starts column 0 at -16.5; two rows
        // span 22, so row 0 starts at z -11.
        EXPECT_EQ(first.x, float(i) * 11.0f - 16.5f);
        EXPECT_EQ(first.z, float(j) * 11.0f - 11.0f);
        // Vertex 6 is the corner diagonally opposite vertex 0, one full cell away in both x and z.
        EXPECT_EQ(mesh.getVertex(8 * c.box + 6).x, first.x + 11.0f);
        EXPECT_EQ(mesh.getVertex(8 * c.box + 6).z, first.z + 11.0f);
    }
}

// Every box is wound to be seen from outside: each triangle turns so that the cross product of
// its edges points away from the box's middle (the normals from init agree).
TEST_F(Effect5Test, BoxesFaceOutward)
{
    SmartPtr<Effect5> e = make(picture(2, 1, {0xFF000000u, 0xFF000000u}));
    Mesh& mesh = *e->mesh;
    for (int box = 0; box < 2; ++box) {
        // The box's middle is the average of its eight corners, and every outward check is
        // measured against it.
        Vector middle(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 8; ++k)
            middle.add(mesh.getVertex(8 * box + k));
        middle.scale(1.0f / 8.0f);
        for (int t = 0; t < 12; ++t) {
            const Triangle& tri = mesh.getTriangle(12 * box + t);
            const Vector a = mesh.getVertex(tri.vertices[0]), b = mesh.getVertex(tri.vertices[1]),
                         c = mesh.getVertex(tri.vertices[2]);
            Vector n;
            // A positive dot product between the edge cross product and the direction from the
            // middle to the triangle's centre means the triangle winds outward; each corner normal
            // must also point away from the middle.
            n.cross(b - a, c - a);
            const Vector centre = (a + b + c) * (1.0f / 3.0f);
            EXPECT_GT(n.dot(centre - middle), 0.0f) << "box " << box << " triangle " << t;
            for (int k = 0; k < 3; ++k)
                EXPECT_GT(mesh.getNormal(tri.normals[k]).dot(mesh.getVertex(tri.vertices[k]) - middle), 0.0f);
        }
    }
}

// A missing picture (or one without rows or columns) builds nothing and draws nothing.
TEST_F(Effect5Test, WithoutAPictureThereIsNoMeshAndNothingIsDrawn)
{
    SmartPtr<Image> empty = new Image();
    // Covers both a null image and an allocated image that was never given a size; neither may
    // build a mesh, draw anything or create device resources.
    for (const SmartPtr<Image>& image : {SmartPtr<Image>(), empty}) {
        const int from = spy->mark();
        SmartPtr<Effect5> e = make(image);
        EXPECT_FALSE(e->mesh);
        e->applyImage();
        e->setPosition(Vector(0.0f, 0.0f, 300.0f));
        e->update(0.5);
        // Even with no mesh, update still advances time.
        EXPECT_EQ(e->time, 0.5);
        for (int pass : kRenderPasses) {
            renderer->beginScene();
            e->render(nullptr, pass);
            renderer->endScene();
        }
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
        EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);
    }
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(Effect5Test, PulseAndTurnDependOnDepthAndTime)
{
    // Worked values: at depth 0 and time 0 the pulse is 0.55; at depth 100 times a quarter turn it
    // peaks at 0.95; at time 3 times a quarter turn over 1.33 it reaches its low of 0.15.
    EXPECT_NEAR(Effect5::pulse(0.0f, 0.0f), 0.55f, 1e-6f);
    EXPECT_NEAR(Effect5::pulse(100.0f * 1.5707963f, 0.0f), 0.95f, 1e-6f);
    EXPECT_NEAR(Effect5::pulse(0.0f, 3.0f * 1.5707963f / 1.33f), 0.15f, 1e-5f);
    float low = 1.0f, high = 0.0f;
    // Sampling depths from -2000 to 2000 in steps of 37 against 100 times shows the pulse never
    // leaves 0.15 to 0.95 and comes within 0.01 of both ends.
    for (int z = -2000; z <= 2000; z += 37)
        for (int t = 0; t < 100; ++t) {
            const float s = Effect5::pulse(float(z), float(t) * 0.13f);
            low = std::min(low, s);
            high = std::max(high, s);
        }
    EXPECT_GE(low, 0.15f - 1e-6f);
    EXPECT_LE(high, 0.95f + 1e-6f);
    EXPECT_LT(low, 0.16f);
    EXPECT_GT(high, 0.94f);
    // Reliefs 200 units apart turn one radian apart at the same time.
    Matrix x, y;
    x.rotationX(1.0f);
    y.rotationY(1.0f);
    // At time 0, depth 200 gives one radian about X, then one about Y, in the multiplication order
    // the matrix type uses.
    EXPECT_TRUE(Effect5::turn(200.0f, 0.0f).equals(x * y));
    EXPECT_FALSE(Effect5::turn(0.0f, 1.0f).equals(Effect5::turn(200.0f, 1.0f)));
}

TEST_F(Effect5Test, UpdateTurnsAndRenderDrawsWithThePulseAtItsPosition)
{
    SmartPtr<Effect5> e = make(picture(2, 2, {}));
    e->setPosition(Vector(10.0f, 20.0f, 400.0f));
    EXPECT_EQ(e->getPosition().z, 400.0f);
    e->update(1.5);
    EXPECT_TRUE(e->transform.equals(Effect5::turn(400.0f, 1.5f)));

    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_MIRROR);
    const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 1u);
    // The expected world matrix scales y by the pulse at this depth and time, applies the turn,
    // and then takes the effect's position as its translation.
    Matrix expected;
    expected.m[1][1] = Effect5::pulse(400.0f, 1.5f);
    expected = expected * Effect5::turn(400.0f, 1.5f);
    expected.setTranslation(10.0f, 20.0f, 400.0f);
    EXPECT_TRUE(worlds[0].matrix.equals(expected));
    renderer->endScene();

    e->setRunning(false);
    e->update(1.0);
    // Stopped, update leaves time at the 1.5 reached before.
    EXPECT_EQ(e->time, 1.5);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false}));
}

TEST_F(Effect5Test, DrawsInPassesOneFourEightAndSixteen)
{
    SmartPtr<Effect5> e = make(picture(2, 2, {}));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
}

// The display is sent again once, at the first draw of pass 1, 8 or 16; a glow-pass draw
// before that shows init's flat boxes and builds nothing.
TEST_F(Effect5Test, TheChangedDisplayIsSentOnceAtTheFirstFullDraw)
{
    SmartPtr<Effect5> e = make(picture(2, 1, {0xFF336699u, 0x60FFFFFFu}));
    // Draw capture makes each recorded draw carry its vertices, which drawnHeights reads; it
    // returns the highest y drawn since the given mark.
    spy->captureDraws(true);
    const auto drawnHeights = [&](int from) {
        std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
        float high = -1e9f;
        for (const RendererSpy::Call& d : draws)
            for (const RendererSpy::DrawnVertex& v : d.vertices)
                high = std::max(high, v.y);
        return high;
    };

    renderer->beginScene();
    int from = spy->mark();
    e->render(nullptr, PASS_GLOW);
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);
    // The first glow draw still shows init's boxes, whose highest corner is at y 1, instead of the
    // 170 the opaque pixel calls for.
    EXPECT_EQ(drawnHeights(from), 1.0f);
    // The glow pass takes the states as it finds them: only the stage, the world and the
    // mesh's own requests.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE}),
              (Seq{"setTexture 0 null"}));
    for (const auto& s : spy->renderStates(from))
        EXPECT_TRUE(s.first == RS_LIGHTING || s.first == RS_CULLMODE) << RendererSpy::renderStateName(s.first);
    EXPECT_TRUE(e->displayDirty);

    from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_GT(spy->count(RendererRequest::CREATE, from), 0);
    EXPECT_NEAR(drawnHeights(from), 170.0f, 1e-3f);
    EXPECT_FALSE(e->displayDirty);
    // The full draw turns deferring off around its single draw and back on afterwards.
    EXPECT_EQ(spy->sequence(from, -1,
                            {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE, RendererRequest::DRAW_TRIANGLES}),
              (Seq{"setTexture 0 null", "deferMode 0", "draw", "deferMode 1"}));
    EXPECT_TRUE(effectChecks::restored(renderer, true));

    // Once sent, the display is reused by every later pass in any order, and all of them draw the
    // full height of 170.
    for (int pass : {PASS_LAYER, PASS_MIRROR, PASS_FRAME, PASS_GLOW}) {
        from = spy->mark();
        e->render(nullptr, pass);
        EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0) << pass;
        EXPECT_NEAR(drawnHeights(from), 170.0f, 1e-3f) << pass;
    }
    renderer->endScene();
}

// Seen from above under a light straight down: a coloured pixel's box adds its lit colour onto
// the frame, a black one adds nothing, however tall.
TEST_F(Effect5Test, BlackAddsNothingAndColorAddsItsLitColor)
{
    useFrame(64, 64);
    SmartPtr<Effect5> e = make(picture(2, 1, {0xFF000000u, 0xFF336699u}));
    DirectionalLight light(renderer);
    light.setDiffuse(Color(1.0f, 1.0f, 1.0f, 1.0f));
    light.setDirection(Vector(0.0f, -1.0f, 0.0f));
    light.setEnabled(true);

    startFrame(0xFF101010u);
    // The camera looks straight down from y 500 with an orthographic view; the background byte
    // 0x10 is 16 in every channel.
    screen::orthoLookAt(*renderer, Vector(0.0f, 500.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f), 30.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    light.setEnabled(false);

    const auto region = [&](float x) {
        // Each region is a 7 by 7 pixel square around the screen projection of a point at ground
        // level.
        const screen::Point p = screen::project(*renderer, Vector(x, 0.0f, 0.0f), width, height);
        return pixels::Rect{p.px() - 3, p.py() - 3, p.px() + 4, p.py() + 4};
    };
    // Lit, the box adds a share of its colour (0.2, 0.4, 0.6): the channels keep their ratio.
    EXPECT_TRUE(pixels::meanNear(image, width, region(-5.5f), 16, 16, 16, 1));
    const pixels::Means added = pixels::mean(image, width, region(5.5f));
    // The share is the red added above the background over the pixel's red of 51; green and blue
    // must rise by the same share of 102 and 153.
    const double share = (added.r - 16.0) / 51.0;
    EXPECT_GT(share, 0.3);
    EXPECT_LE(share, 1.0);
    EXPECT_NEAR(added.g - 16.0, 102.0 * share, 4.0);
    EXPECT_NEAR(added.b - 16.0, 153.0 * share, 6.0);
    // x 13.5 lies outside the grid, so only the background shows there.
    EXPECT_TRUE(pixels::meanNear(image, width, region(13.5f), 16, 16, 16, 1));
}
