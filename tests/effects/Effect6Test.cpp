#include "effects/Effect6.h"
#include "tests/effects/SolidBoxes.h"
#include "tests/effects/WorldCamera.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// The owner's side of the mirror protocol, as the game and the test bench carry it out: the
// clip plane before the scene objects, the mirror after them, in every pass.
class MirrorOwner : public EngineObject {
public:
    MirrorOwner(Effect6* mirror, Renderer* renderer) : mirror(mirror), renderer(renderer) {}
    void render(EngineObject* requester, int pass) override
    {
        if (pass == PASS_MIRROR) {
            globalInMirrorPass = renderer->getGlobalObjectTransform();
            mirroredInMirrorPass = renderer->isMirror();
            cullInMirrorPass = renderer->getRenderState(RS_CULLMODE);
        }
        mirror->setClipPlane(requester, pass);
        if (objects)
            objects->render(requester, pass);
        mirror->renderMirror(requester, pass);
    }
    void update(double) override {}

    Effect6* mirror;
    Renderer* renderer;
    SmartPtr<SolidBoxes> objects;
    Matrix globalInMirrorPass;
    bool mirroredInMirrorPass = false;
    uint32_t cullInMirrorPass = 0;
};

bool samePlane(const Quaternion& a, float x, float y, float z, float w)
{
    return std::fabs(a.x - x) < 1e-5f && std::fabs(a.y - y) < 1e-5f && std::fabs(a.z - z) < 1e-5f &&
           std::fabs(a.w - w) < 1e-4f;
}

class Effect6Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("mirror_gloss_white1", 16, 16, 0xFFFFFFFFu);
    }
    // The game's floor mirror at y = -100.
    SmartPtr<Effect6> makeFloorMirror()
    {
        SmartPtr<Effect6> mirror = new Effect6(renderer);
        mirror->init(Vector(0.0f, -100.0f, 0.0f), Vector(1.0f, -100.0f, 0.0f), Vector(0.0f, -100.0f, 1.0f),
                     Matrix(Vector(0.0f, -100.0f, 0.0f)));
        return mirror;
    }
    SmartPtr<MirrorOwner> addOwner(Effect6* mirror)
    {
        SmartPtr<MirrorOwner> owner = new MirrorOwner(mirror, renderer);
        mainPart->add(owner.get());
        spy->name(mirror, "mirror");
        spy->name(mirror->texture.get(), "gloss");
        return owner;
    }
};

} // namespace

TEST_F(Effect6Test, TheGamesPointsGiveFacingPlanesAndTheReflection)
{
    SmartPtr<Effect6> mirror = new Effect6(renderer);
    EXPECT_TRUE(samePlane(mirror->frontPlane, 1, 0, 0, 0));
    EXPECT_TRUE(samePlane(mirror->backPlane, 1, 0, 0, 0));
    EXPECT_TRUE(mirror->running);
    mirror = makeFloorMirror();
    EXPECT_TRUE(samePlane(mirror->frontPlane, 0, 1, 0, 100));
    EXPECT_TRUE(samePlane(mirror->backPlane, 0, -1, 0, -100));
    Vector below(0.0f, -50.0f, 0.0f);
    below.transformPoint(mirror->reflection);
    EXPECT_NEAR(below.x, 0.0f, 1e-4f);
    EXPECT_NEAR(below.y, -150.0f, 1e-4f);
    EXPECT_NEAR(below.z, 0.0f, 1e-4f);
    EXPECT_TRUE(mirror->transform.equals(Matrix(Vector(0.0f, -100.0f, 0.0f))));
    EXPECT_EQ(mirror->halfSize, 500.0f);

    Mesh& square = *mirror->mesh;
    ASSERT_EQ(square.getVertexCount(), 4);
    const float corners[4][3] = {{-500, 0, 500}, {500, 0, 500}, {500, 0, -500}, {-500, 0, -500}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square.vertices[i].x, corners[i][0]) << i;
        EXPECT_EQ(square.vertices[i].y, corners[i][1]) << i;
        EXPECT_EQ(square.vertices[i].z, corners[i][2]) << i;
    }
    ASSERT_EQ(square.getTriangleCount(), 2);
    EXPECT_EQ(square.triangles[1].vertices[0], 2);
    EXPECT_EQ(square.triangles[1].vertices[2], 0);
    EXPECT_EQ(square.colors[0].getARGB(), Color(0.6f, 0.6f, 1.0f, 1.0f).getARGB());
    EXPECT_EQ(square.getTextureVertexSet(0)->vertices[2].coords[0], 1.0f);
    EXPECT_EQ(square.getTextureVertexSet(0)->vertices[2].coords[1], 1.0f);
    EXPECT_NE(square.getMeshDisplay(), nullptr);
    EXPECT_TRUE(mirror->texture);
}

// Which clip plane each pass gets, where the scene is drawn again, where the square is drawn
// and with which destination factor.
TEST_F(Effect6Test, PassesGetTheirPlaneReflectionAndSquare)
{
    SmartPtr<Effect6> mirror = makeFloorMirror();
    SmartPtr<MirrorOwner> owner = addOwner(mirror.get());
    const Matrix global(Vector(0.0f, 7.0f, 0.0f));
    renderer->setGlobalObjectTransform(global);
    const struct {
        int pass;
        Seq shape;
        const char* plane; // "front", "back" or none for the outer call's plane
        int destBlend;     // of the square, -1 for none
    } cases[] = {
        {PASS_FRAME, {"render null 1", "clipPlane 0", "render mirror 8", "clipPlane 0", "draw"}, "front", BLEND_SRCCOLOR},
        {PASS_WATER, {"render null 2"}, nullptr, -1},
        {PASS_GLOW, {"render null 4", "draw"}, nullptr, BLEND_ZERO},
        {PASS_MIRROR, {"render null 8", "clipPlane 0"}, "back", -1},
        {PASS_LAYER, {"render null 16", "clipPlane 0", "render mirror 8", "clipPlane 0", "draw"}, "front", BLEND_SRCCOLOR},
        {PASS_SHADOW, {"render null 32"}, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        renderer->beginScene();
        // Bits of other planes are never touched.
        renderer->setRenderState(RS_CLIPPLANEENABLE, 0xAu);
        owner->mirroredInMirrorPass = false;
        const int from = spy->mark();
        mainPart->render(nullptr, c.pass);
        EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::CLIP_PLANE, RendererRequest::DRAW_TRIANGLES}), c.shape);

        const std::vector<RendererSpy::Call> planes = spy->find(RendererRequest::CLIP_PLANE, from);
        if (c.plane) {
            ASSERT_FALSE(planes.empty());
            const bool front = std::string(c.plane) == "front";
            EXPECT_TRUE(samePlane(planes[0].plane, 0, front ? 1 : -1, 0, front ? 100 : -100)) << c.plane;
        }
        if (planes.size() == 2) {
            EXPECT_TRUE(samePlane(planes[1].plane, 0, -1, 0, -100)) << "the reflected scene keeps what lies behind";
        }

        const bool reflected = c.shape.size() > 2 && c.shape[2] == "render mirror 8";
        if (reflected) {
            EXPECT_TRUE(owner->globalInMirrorPass.equals(mirror->reflection * Matrix()));
            EXPECT_TRUE(owner->mirroredInMirrorPass);
            EXPECT_EQ(owner->cullInMirrorPass, uint32_t(CULL_CCW)) << "CW requested, swapped while mirrored";
        }
        EXPECT_TRUE(renderer->getGlobalObjectTransform().equals(global));
        EXPECT_FALSE(renderer->isMirror());

        std::vector<int> destBlends;
        for (const auto& [state, value] : spy->renderStates(from))
            if (state == RS_DESTBLEND)
                destBlends.push_back(int(value));
        if (c.destBlend < 0) {
            EXPECT_TRUE(destBlends.empty());
        } else {
            EXPECT_EQ(destBlends, std::vector<int>{c.destBlend});
            Seq drawn{"render null " + std::to_string(c.pass)};
            if (reflected)
                drawn.push_back("render mirror 8");
            drawn.insert(drawn.end(), {"setTexture 0 gloss", "deferMode 0", "deferMode 1"});
            EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE}), drawn);
            EXPECT_TRUE(effectChecks::restored(renderer));
        }
        // Bit 0 is cleared only where the square is drawn; set where a plane was set.
        const uint32_t expectedBits = c.destBlend >= 0 ? 0xAu : (c.plane ? 0xBu : 0xAu);
        EXPECT_EQ(spy->pendingRenderState(RS_CLIPPLANEENABLE), expectedBits);
        renderer->endScene();
    }
    renderer->setGlobalObjectTransform(Matrix());
}

TEST_F(Effect6Test, ItsOwnRenderIsAFatalErrorWhileRunningAndStoppedItDoesNothing)
{
    SmartPtr<Effect6> mirror = makeFloorMirror();
    capture.clear();
    mirror->render(nullptr, PASS_FRAME);
    EXPECT_EQ(capture.count("Effect6::render - function called but not implemented"), 1);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Effect6::render - function called but not implemented");
    EXPECT_EQ(capture.boxes()[0].caption, "Effect6::render - function called but not implemented");
    EXPECT_TRUE(platform::isQuitPending());
    platform::resetMessageQueue();

    mirror->update(0.5);
    EXPECT_EQ(mirror->time, 0.5);
    mirror->setRunning(false);
    mirror->update(0.5);
    EXPECT_EQ(mirror->time, 0.5);
    capture.clear();
    mirror->render(nullptr, PASS_FRAME);
    EXPECT_TRUE(capture.boxes().empty());
    // Stopped, neither step sets a plane, draws or renders again.
    SmartPtr<MirrorOwner> owner = new MirrorOwner(mirror.get(), renderer);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *owner, {0, false}));
    mirror->setRunning(true);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *owner, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
}

// A red quad standing on the floor mirror shows below the mirror line, tinted by the gloss
// (white) times (0.6, 0.6, 1.0). A green quad below the floor shows neither itself (front
// plane) nor its reflection above the floor (back plane).
TEST_F(Effect6Test, TheReflectionShowsTintedBelowTheMirrorLineAndNothingBehindLeaks)
{
    useFrame(128, 96);
    writeJpeg("mirror_gloss_white1", 16, 16, 0xFFFFFFFFu);
    SmartPtr<Effect6> mirror = makeFloorMirror();
    SmartPtr<MirrorOwner> owner = addOwner(mirror.get());
    owner->objects = new SolidBoxes(renderer, PASS_FRAME | PASS_MIRROR);
    // One-sided, facing the camera: its reflection is seen only with the culling reversed.
    owner->objects->add(Vector(0.0f, -50.0f, 0.0f), Vector(50.0f, 50.0f, 0.5f), Color(1.0f, 0.0f, 0.0f, 1.0f), false);
    owner->objects->add(Vector(150.0f, -160.0f, 0.0f), Vector(50.0f, 40.0f, 0.5f), Color(0.0f, 1.0f, 0.0f, 1.0f));

    // 90 degrees across the width, from (0, -50, -300) along +z: a world point (x, y, 0) lands
    // at column 64 (1 + x / 300), row 48 (1 - (y + 50) / 225).
    startWorldFrame(*renderer, Vector(0.0f, -50.0f, -300.0f), Vector(0.0f, -50.0f, 0.0f), 2000.0f);
    renderFrame();
    const std::vector<uint32_t> picture = endFrame();

    // The quad: columns 53..75, rows 37..59; the mirror line at row 59; the reflection down
    // to row 80.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{56, 40, 72, 56}, 255, 0, 0, 3));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{56, 62, 72, 78}, 153, 0, 0, 4));
    // Beside the quad the floor shows the black background.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{20, 62, 44, 78}, 0, 0, 0, 1));
    int greenest = 0;
    for (uint32_t p : picture)
        greenest = std::max(greenest, int((p >> 8) & 255));
    EXPECT_LE(greenest, 8) << "the quad behind the mirror, or its reflection, leaked";
}
