/*
 * Tests Effect12's arrangement helpers (turnAt, placementAt, mirroredPlacement, reversesWinding,
 * copyClipPlane), its loading by scene name, the renderer requests of each pass and the pictures
 * it draws. SetUp writes one grey picture and three VRML scenes before any test calls make(),
 * which builds and initialises an effect and names it and its cube texture in the spy, so
 * sequences and lock orders read by name. Render tests take a spy mark before render and read only
 * the requests from that mark on.
 */
#include "effects/Effect12.h"
#include "platform/win/MessageQueue.h"
#include "render/CubeTexture.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "tests/effects/Approx.h"
#include "tests/effects/SceneEffectFixture.h"
#include "tests/effects/SpyQueries.h"
#include "tests/support/ScreenProjection.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// A two-sided box filling engine (10..30)³ (the file's space is ten times larger, z turned
// round) with a point light, and a one-sided square in the plane z = 20 facing -z.
std::string boxScene()
{
    // Twelve triangles, two per face; solid FALSE makes the box two-sided, so every copy shows
    // whichever way its winding turns.
    return R"(#VRML V2.0 utf8
DEF Lamp PointLight { location 0 0 0 color 1 1 1 intensity 1 radius 1000 }
DEF Box Transform {
  children [
    Shape {
      appearance Appearance { material Material { diffuseColor 1 1 1 emissiveColor 1 1 1 } }
      geometry IndexedFaceSet {
        solid FALSE
        coord Coordinate { point [ 100 100 -100, 300 100 -100, 300 300 -100, 100 300 -100,
                                   100 100 -300, 300 100 -300, 300 300 -300, 100 300 -300 ] }
        coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1, 5, 4, 7, -1, 7, 6, 5, -1, 1, 5, 6, -1, 6, 2, 1, -1,
                     4, 0, 3, -1, 3, 7, 4, -1, 3, 2, 6, -1, 6, 7, 3, -1, 4, 5, 1, -1, 1, 0, 4, -1 ]
      }
    }
  ]
}
)";
}

// The square spans 150..250 in x and y at depth -200, so it sits at 15..25 in engine x and y in
// the plane z = 20 and shares the box's middle (20, 20, 20). solid TRUE leaves it one-sided.
std::string squareScene()
{
    return R"(#VRML V2.0 utf8
DEF Square Transform {
  children [
    Shape {
      appearance Appearance { material Material { diffuseColor 1 1 1 emissiveColor 1 1 1 } }
      geometry IndexedFaceSet {
        solid TRUE
        coord Coordinate { point [ 150 250 -200, 250 250 -200, 250 150 -200, 150 150 -200 ] }
        coordIndex [ 0, 3, 2, -1, 2, 1, 0, -1 ]
      }
    }
  ]
}
)";
}

// Effects are built by name from the files SetUp writes, so SetUp must run before make().
class Effect12Test : public SceneEffectFixture {
protected:
    void SetUp() override
    {
        SceneEffectFixture::SetUp();
        // The one picture every effect turns into its cube map: 0xC0 is 192 per channel, the level
        // the picture tests expect on each copy.
        writeJpeg("tronic", 64, 64, 0xFFC0C0C0u);
        writeText("box.wrl", boxScene());
        // Same geometry under the other name, so box and kaleidoscope differ only in what the name
        // selects: the three-times placement and the lit draws.
        writeText("kaleidoscope.wrl", boxScene());
        writeText("square.wrl", squareScene());
    }
    SmartPtr<Effect12> make(const char* name)
    {
        SmartPtr<Effect12> e = new Effect12(renderer);
        // init lowers the name: "BOX" loads box.wrl and sets sceneName to "box".
        e->init(name);
        // Naming lets spy sequences and lock orders show "tronic" instead of a pointer.
        spy->name(e.get(), "effect12");
        spy->name(e->cubeTexture.get(), "tronic");
        return e;
    }
    uint32_t stateAt(int from, int at, RenderState state, uint32_t otherwise) const
    {
        return spyQueries::stateAt(*spy, from, at, state, otherwise);
    }
    // Marks of the triangle draws from `from` on; they serve as the `at` positions for stateAt.
    std::vector<int> draws(int from) const { return spyQueries::draws(*spy, from); }
    // Where the middle (20, 20, 20) of the test scenes' object lands in copy i.
    screen::Point copyMiddle(const Effect12& e, int i) const
    {
        // Middle of the box's (10..30)³ and of the square, so one point finds every copy on
        // screen.
        Vector middle(20.0f, 20.0f, 20.0f);
        middle.transformPoint(Effect12::mirroredPlacement(e.placement, i) * e.turn);
        return screen::project(*renderer, middle, width, height);
    }
};

bool close(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    // 1e-5 absorbs float error in the sines, cosines and products behind turnAt and placementAt.
    return approx::near(a, b, tolerance);
}

} // namespace


// At time 0: the turn is a scale of 2, the placement the translation (40, 80, 80) (three times
// larger for "kaleidoscope", its translation kept); the copies stand at (±80, ±160, ±160).
TEST_F(Effect12Test, ArrangementAtTimeZero)
{
    // At time 0 the turn is a uniform scale of 2.
    Matrix two;
    two.scaleGlobal(2.0f);
    EXPECT_TRUE(close(Effect12::turnAt(0.0f), two));
    EXPECT_TRUE(close(Effect12::placementAt(0.0f, false), Matrix(Vector(40.0f, 80.0f, 80.0f))));
    // scaleLocal after setting the translation triples the axes but keeps (40, 80, 80).
    Matrix three(Vector(40.0f, 80.0f, 80.0f));
    three.scaleLocal(3.0f);
    EXPECT_TRUE(close(Effect12::placementAt(0.0f, true), three));

    // Bit 0 of i mirrors x, bit 1 y, bit 2 z. The origin goes to (40, 80, 80) by the placement,
    // then to (80, 160, 160) by the scale of 2; copy 5 (bits 0 and 2) lands at (-80, 160, -160).
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Vector centre(0.0f, 0.0f, 0.0f);
        centre.transformPoint(Effect12::mirroredPlacement(Effect12::placementAt(0.0f, false), i) * Effect12::turnAt(0.0f));
        EXPECT_NEAR(centre.x, (i & 1) ? -80.0f : 80.0f, 1e-4f);
        EXPECT_NEAR(centre.y, (i & 2) ? -160.0f : 160.0f, 1e-4f);
        EXPECT_NEAR(centre.z, (i & 4) ? -160.0f : 160.0f, 1e-4f);
        // Winding reverses where an odd number of bits is set: 1, 2 and 4 have one, 7 has three.
        EXPECT_EQ(Effect12::reversesWinding(i), i == 1 || i == 2 || i == 4 || i == 7);
    }

    // Later the placement moves within the octant: (40 + 40 sin t, 40 + 40 cos 0.75t, 40 + 40 cos 0.6t).
    const Vector moved = Effect12::placementAt(2.0f, false).getTranslation();
    // At t = 2 the y and z angles are 0.75 × 2 = 1.5 and 0.6 × 2 = 1.2.
    EXPECT_NEAR(moved.x, 40.0f + 40.0f * std::sin(2.0f), 1e-4f);
    EXPECT_NEAR(moved.y, 40.0f + 40.0f * std::cos(1.5f), 1e-4f);
    EXPECT_NEAR(moved.z, 40.0f + 40.0f * std::cos(1.2f), 1e-4f);
}

TEST_F(Effect12Test, InitLoadsTheSceneByNameAndMakesTheCubeMapFromOnePicture)
{
    // Until the first update turn and placement stay identity, not turnAt(0)'s scale of 2.
    SmartPtr<Effect12> e = make("BOX");
    ASSERT_TRUE(e->scene);
    EXPECT_EQ(e->sceneName, "box");
    EXPECT_FALSE(e->isKaleidoscope());
    EXPECT_EQ(e->time, 0.0);
    EXPECT_TRUE(e->turn.equals(Matrix()));
    EXPECT_TRUE(e->placement.equals(Matrix()));
    ASSERT_TRUE(e->cubeTexture);
    // Every one of the six faces is made 256 wide from the 64-pixel picture; a tolerance of 4
    // allows the resampling and JPEG error at the first and last pixel.
    for (int face = 0; face < 6; ++face) {
        SmartPtr<Image> image = e->cubeTexture->getImage(face);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), 256);
        EXPECT_TRUE(near(image->getPixels()[0], 0xFFC0C0C0u, 4)) << std::hex << image->getPixels()[0];
        EXPECT_TRUE(near(image->getPixels()[256 * 256 - 1], 0xFFC0C0C0u, 4));
    }
    // The scene's light stays off outside the effect's draws.
    ASSERT_EQ(e->scene->getOneLightCount(), 1);
    EXPECT_FALSE(e->scene->getOneLight(0)->isOn());

    // update(1.0) sets time 1, and turn and placement follow turnAt(1) and placementAt(1, false).
    e->update(1.0);
    EXPECT_TRUE(close(e->turn, Effect12::turnAt(1.0f)));
    EXPECT_TRUE(close(e->placement, Effect12::placementAt(1.0f, false)));
    SmartPtr<Effect12> k = make("Kaleidoscope");
    EXPECT_TRUE(k->isKaleidoscope());
    k->update(1.0);
    EXPECT_TRUE(close(k->placement, Effect12::placementAt(1.0f, true)));
    // Stopped, update leaves time at 1.
    k->setRunning(false);
    k->update(1.0);
    EXPECT_EQ(k->time, 1.0);
}

// A scene that exists nowhere is reported by the scene manager; the effect then loads and
// draws nothing, in no pass.
TEST_F(Effect12Test, AMissingSceneIsReportedAndNothingIsDrawn)
{
    // The mark comes before make so any light request made while loading would be counted.
    const int from = spy->mark();
    SmartPtr<Effect12> e = make("Nowhere");
    // The message names the lowered name; exactly one report is expected.
    EXPECT_EQ(capture.countStarting("RM_Object::loadObjectIntern - Object not found:nowhere, looked for as "), 1);
    EXPECT_FALSE(e->scene);
    e->update(0.5);
    EXPECT_EQ(e->time, 0.5);
    EXPECT_EQ(spy->count(RendererRequest::LIGHT, from), 0);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false}));
}

// Plane k keeps copy i's side of its coordinate plane, 0.03 beyond it (in the arrangement's
// space, carried to world space); the mirror pass keeps the other side.
TEST_F(Effect12Test, ClipPlaneTable)
{
    // Each case lists axis, copy, pass, the space carrying the plane, and the expected plane.
    Matrix two;
    two.scaleGlobal(2.0f);
    const struct {
        int axis, copy, pass;
        Matrix space;
        Quaternion plane;
    } cases[] = {
        {0, 0, PASS_FRAME, Matrix(), {1, 0, 0, 0.03f}},    {0, 1, PASS_FRAME, Matrix(), {-1, 0, 0, 0.03f}},
        {1, 1, PASS_FRAME, Matrix(), {0, 1, 0, 0.03f}},    {1, 2, PASS_GLOW, Matrix(), {0, -1, 0, 0.03f}},
        {2, 3, PASS_LAYER, Matrix(), {0, 0, 1, 0.03f}},    {2, 4, PASS_FRAME, Matrix(), {0, 0, -1, 0.03f}},
        {0, 0, PASS_MIRROR, Matrix(), {-1, 0, 0, 0.03f}},  {2, 7, PASS_MIRROR, Matrix(), {0, 0, 1, 0.03f}},
        {1, 5, PASS_FRAME, two, {0, 1, 0, 0.06f}},         {0, 6, PASS_MIRROR, two, {-1, 0, 0, 0.06f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " copy " << c.copy << " pass " << c.pass);
        const Quaternion q = Effect12::copyClipPlane(c.axis, c.copy, c.pass, c.space);
        EXPECT_NEAR(q.x, c.plane.x, 1e-6f);
        EXPECT_NEAR(q.y, c.plane.y, 1e-6f);
        EXPECT_NEAR(q.z, c.plane.z, 1e-6f);
        EXPECT_NEAR(q.w, c.plane.w, 1e-6f);
    }
}

TEST_F(Effect12Test, DrawsInPassesOneFourEightAndSixteen)
{
    // Passes 1, 4, 8 and 16 are frame, glow, mirror and layer.
    SmartPtr<Effect12> e = make("box");
    e->update(0.2);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
}

// In every pass it draws: eight copies under clip planes 1-3 with the mirror turned for the
// copies reflected an odd number of times, lighting and the cube map held; all put back after.
TEST_F(Effect12Test, CopiesMirrorsPlanesAndLocksInEachPass)
{
    SmartPtr<Effect12> e = make("box");
    SmartPtr<Effect12> k = make("kaleidoscope");
    e->update(0.4);
    k->update(0.4);
    std::vector<Quaternion> framePlanes;
    // Both effects in all four passes, entered plain and mirrored.
    for (bool enteredMirrored : {false, true}) {
        for (Effect12* effect : {e.get(), k.get()}) {
            for (int pass : {PASS_FRAME, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
                SCOPED_TRACE(testing::Message() << effect->sceneName.getCString() << " pass " << pass
                                                << (enteredMirrored ? " mirrored" : ""));
                renderer->beginScene();
                renderer->setMirror(enteredMirrored);
                // 0x11 enables planes 0 and 4, so the test can see that the effect adds planes 1-3
                // (0x0E) and keeps those two.
                renderer->setRenderState(RS_CLIPPLANEENABLE, 0x11);
                const int from = spy->mark();
                effect->render(nullptr, pass);

                const std::vector<int> at = draws(from);
                ASSERT_EQ(at.size(), 8u);
                Seq mirrors;
                // One mirror request per copy, reversesWinding(i) XOR the entered state, then one
                // more restoring the entered state.
                for (int i = 0; i < 8; ++i)
                    mirrors.push_back(std::string("mirror ") + ((i == 1 || i == 2 || i == 4 || i == 7) != enteredMirrored ? "1" : "0"));
                mirrors.push_back(std::string("mirror ") + (enteredMirrored ? "1" : "0"));
                EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::MIRROR}), mirrors);
                for (int d : at) {
                    // During each draw 0x11 | 0x0E = 0x1F.
                    EXPECT_EQ(stateAt(from, d, RS_CLIPPLANEENABLE, 0), 0x1Fu);
                    // 9 is a value neither effect requests, so a missing lighting request fails
                    // here.
                    EXPECT_EQ(stateAt(from, d, RS_LIGHTING, 9), effect->isKaleidoscope() ? 1u : 0u);
                }
                // The cube texture stays bound in stage 0 although each copy's materials ask for
                // their own, because TEXTURE is locked.
                EXPECT_EQ(RenderTexture::getBound(0), effect->cubeTexture.get()) << "the materials' unbinding refused";
                // CULLMODE is locked only in the mirror pass, where the draws use CULL_NONE; every
                // lock is undone after.
                Seq locks = {"lock LIGHTING"};
                if (pass == PASS_MIRROR)
                    locks.push_back("lock CULLMODE");
                for (const char* line : {"lock TEXTURE", "unlock LIGHTING", "unlock CULLMODE", "unlock TEXTURE"})
                    locks.push_back(line);
                EXPECT_EQ(spy->lockOrder(from), locks);
                if (pass == PASS_MIRROR) {
                    for (int d : at)
                        EXPECT_EQ(stateAt(from, d, RS_CULLMODE, 9), uint32_t(CULL_NONE));
                }

                const std::vector<RendererSpy::Call> planes = spy->find(RendererRequest::CLIP_PLANE, from);
                // 24 = eight copies × three planes each, indices cycling 1, 2, 3.
                ASSERT_EQ(planes.size(), 24u);
                if (effect == e.get() && pass == PASS_FRAME && !enteredMirrored)
                    for (const RendererSpy::Call& c : planes)
                        framePlanes.push_back(c.plane);
                // Mirror-pass planes equal the frame-pass planes with the normal negated and the
                // offset kept.
                if (effect == e.get() && pass == PASS_MIRROR && !enteredMirrored) {
                    ASSERT_EQ(framePlanes.size(), 24u);
                    for (size_t i = 0; i < 24; ++i) {
                        EXPECT_EQ(planes[i].index, 1 + int(i % 3));
                        EXPECT_NEAR(planes[i].plane.x, -framePlanes[i].x, 1e-6f);
                        EXPECT_NEAR(planes[i].plane.y, -framePlanes[i].y, 1e-6f);
                        EXPECT_NEAR(planes[i].plane.z, -framePlanes[i].z, 1e-6f);
                        EXPECT_NEAR(planes[i].plane.w, framePlanes[i].w, 1e-6f);
                    }
                }

                // Put back: the mirror as found, clip planes 1-3 off (the others kept), no lock,
                // the scene's light off.
                EXPECT_EQ(renderer->isMirror(), enteredMirrored);
                // Afterwards only the effect's planes 1-3 are off, leaving the 0x11 set before
                // render.
                EXPECT_EQ(spy->pendingRenderState(RS_CLIPPLANEENABLE), 0x11u);
                for (int index : {int(RS_LIGHTING), int(RS_CULLMODE), int(CHANGEABLE_TEXTURE)})
                    EXPECT_TRUE(renderer->isStateChangeable(index)) << index;
                EXPECT_FALSE(effect->scene->getOneLight(0)->isOn());
                const std::vector<RendererSpy::Call> lights = spy->find(RendererRequest::LIGHT, from);
                // The scene's light is switched on for the draws (value 1) and off after (value
                // 0).
                ASSERT_EQ(lights.size(), 2u);
                EXPECT_EQ(lights[0].value, 1u);
                EXPECT_EQ(lights[1].value, 0u);
                // Cleared so the next case starts from its own entered mirror state.
                renderer->setMirror(false);
                renderer->endScene();
            }
        }
    }
}

// Seen from an angle, a box in the first octant appears eight times, once in each octant.
TEST_F(Effect12Test, OneObjectShowsEightImagesOnePerOctant)
{
    // Small frame; the objects renderer is set so the scene's materials draw through the test
    // renderer.
    useFrame(96, 96);
    objects.setRenderer(renderer);
    SmartPtr<Effect12> e = make("box");
    e->update(0.0);
    startFrame();
    screen::orthoLookAt(*renderer, Vector(-600.0f, -450.0f, -1000.0f), Vector(0.0f, 1.0f, 0.0f), 700.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();

    for (int i = 0; i < 8; ++i) {
        const screen::Point p = copyMiddle(*e, i);
        // White emissive material times the 192 grey of the cube map gives about 192 at each
        // copy's middle.
        EXPECT_TRUE(pixels::meanNear(image, width, pixels::Rect{p.px() - 1, p.py() - 1, p.px() + 2, p.py() + 2}, 192,
                                     192, 192, 8))
            << "copy " << i;
    }
    // Nothing at the centre, between the copies.
    const screen::Point origin = screen::project(*renderer, Vector(0.0f, 0.0f, 0.0f), width, height);
    // The copies sit around (±80, ±160, ±160) at time 0, leaving the origin black.
    EXPECT_EQ(pixels::brightest(image, width, pixels::Rect{origin.px() - 4, origin.py() - 4, origin.px() + 4, origin.py() + 4}), 0);
}

// A one-sided square facing -z, seen from the -z side: the copies not reflected in z face the
// camera and show, however often they are reflected in x and y; the others face away.
TEST_F(Effect12Test, ReflectedCopiesKeepTheirVisibleSide)
{
    useFrame(96, 96);
    objects.setRenderer(renderer);
    SmartPtr<Effect12> e = make("square");
    startFrame();
    // A narrower view than the box test's 700, so the small square covers the sampled pixels.
    screen::orthoLookAt(*renderer, Vector(-600.0f, -450.0f, -1000.0f), Vector(0.0f, 1.0f, 0.0f), 90.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    for (int i = 0; i < 8; ++i) {
        const screen::Point p = copyMiddle(*e, i);
        const int level = pixels::brightest(image, width, pixels::Rect{p.px() - 1, p.py() - 1, p.px() + 2, p.py() + 2});
        // Copies 0-3 have bit 2 clear and so keep the square's -z face toward the camera.
        if (i < 4)
            EXPECT_GT(level, 150) << "copy " << i;
        else
            EXPECT_EQ(level, 0) << "copy " << i;
    }
}
