#include "core/MathHelpers.h"
#include "effects/Effect26.h"
#include "effects/Effect26Object.h"
#include "platform/win/MessageQueue.h"
#include "scene/RM_Object.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class Effect26Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
        config("texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n");
        writeJpeg("bflag", 16, 16, 0xFF3080C0u);
    }
    void TearDown() override
    {
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        EffectFixture::TearDown();
    }

    // The test bench's flag (with a wind amplitude of its choice).
    SmartPtr<Effect26> makeFlag(int columns = 5, int rows = 40, float amplitude = 5.0f)
    {
        SmartPtr<Effect26> flag = new Effect26(renderer);
        flag->init("bflag", columns, rows, 6.0f, 25.0f, 0.9f, amplitude, 0.0f, 0.25f);
        return flag;
    }

    void writeText(const std::string& name, const std::string& text)
    {
        std::FILE* f = std::fopen((dir.path() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    static float distance(const Vector& a, const Vector& b) { return (a - b).length(); }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
};

// A mast (one triangle) carrying nodes named like markers: four spheres, so two flags, but
// flag 1's second marker is no sphere.
const char* const kMarkedMast = R"(#VRML V2.0 utf8
DEF Mast Transform {
  translation 0 0 -500
  children [
    Shape { geometry IndexedFaceSet { coord Coordinate { point [ -10 0 0, 10 0 0, 0 100 0 ] } coordIndex [ 0, 1, 2, -1 ] } }
    DEF flag1Point0 Transform { translation 0 900 0 children [ Shape { geometry Sphere { radius 20 } } ] }
    DEF flag1Point1 Transform { translation 0 700 0 children [
      Shape { geometry IndexedFaceSet { coord Coordinate { point [ -5 0 0, 5 0 0, 0 10 0 ] } coordIndex [ 0, 1, 2, -1 ] } } ] }
    DEF flag2Point0 Transform { translation 100 600 0 children [ Shape { geometry Sphere { radius 20 } } ] }
    DEF FLAG2POINT1 Transform { translation 100 400 0 children [ Shape { geometry Sphere { radius 20 } } ] }
    DEF flag3Point0 Transform { translation 0 200 0 children [ Shape { geometry Sphere { radius 20 } } ] }
    DEF pole Transform { translation 0 100 0 children [ Shape { geometry Sphere { radius 20 } } ] }
  ]
}
)";

} // namespace

TEST_F(Effect26Test, InitLaysTheStrandsOutAndBuildsTheCloth)
{
    SmartPtr<Effect26> flag = makeFlag();
    ASSERT_EQ(flag->arms.getSize(), 5);
    for (int c = 0; c < 5; ++c) {
        ASSERT_EQ(flag->arms[c].points.getSize(), 40);
        for (int j : {0, 1, 39})
            EXPECT_EQ(distance(flag->arms[c].points[j], Vector(-15.0f + 7.5f * float(c), 25.0f * float(j), 0.0f)), 0.0f);
    }
    Mesh& mesh = *flag->mesh;
    EXPECT_EQ(mesh.getTriangleCount(), 312);
    EXPECT_EQ(mesh.getVertexCount(), 200);
    EXPECT_EQ(mesh.getNormalCount(), 200);
    ASSERT_EQ(mesh.getTextureSetCount(), 1);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 200);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 312);
    // Row 7, column 2: the quad's triangles and their texture triangles share the indices.
    const int v = 5 * 7 + 2, t = 2 * (4 * 7 + 2);
    EXPECT_EQ(std::vector<int>(mesh.triangles[t].vertices, mesh.triangles[t].vertices + 3),
              (std::vector<int>{v, v + 1, v + 6}));
    EXPECT_EQ(std::vector<int>(mesh.triangles[t + 1].vertices, mesh.triangles[t + 1].vertices + 3),
              (std::vector<int>{v + 6, v + 5, v}));
    const TextureTriangle& uvt = mesh.getTextureTriangleSet(0)->triangles[t + 1];
    EXPECT_EQ(std::vector<int>(uvt.indices, uvt.indices + 3), (std::vector<int>{v + 6, v + 5, v}));
    // Texture vertex (r / (rows - 1), texV0 + (texV1 - texV0) c / (columns - 1)).
    struct UV {
        int r, c;
        float u, v;
    };
    for (const UV& e : {UV{0, 0, 0.0f, 0.0f}, UV{39, 4, 1.0f, 0.25f}, UV{13, 1, 1.0f / 3.0f, 0.0625f},
                        UV{20, 3, 20.0f / 39.0f, 0.1875f}}) {
        const TextureVertex& uv = mesh.getTextureVertexSet(0)->vertices[5 * e.r + e.c];
        EXPECT_FLOAT_EQ(uv.coords[0], e.u) << e.r << ", " << e.c;
        EXPECT_FLOAT_EQ(uv.coords[1], e.v) << e.r << ", " << e.c;
    }
    // The vertices stand 200 above the points.
    EXPECT_EQ(distance(mesh.vertices[5 * 39 + 4], flag->arms[4].points[39] + Vector(0.0f, 200.0f, 0.0f)), 0.0f);
}

// Every step pulls each strand's first two points to the anchor line, then the wind blows
// every point; so, whatever they were, points 0 and 1 end at the wind's push from the root.
// With amplitude 0 the push is still up to 0.3 in z, so the flag keeps moving.
TEST_F(Effect26Test, TheWindBlowsFromTheAnchorLineEvenWithoutAmplitude)
{
    for (float amplitude : {0.0f, 1.0f, 5.0f}) {
        SCOPED_TRACE(amplitude);
        SmartPtr<Effect26> flag = makeFlag(5, 40, amplitude);
        flag->arms[2].points[0].set(300.0f, -40.0f, 7.0f);
        flag->update(0.1);
        const float t = float(flag->time);
        for (int c = 0; c < 5; ++c)
            for (int j = 0; j < 2; ++j) {
                const Vector push = Effect26::wind(float(c) / 5.0f, float(j) / 40.0f, t, amplitude) * 0.3f;
                EXPECT_LT(distance(flag->arms[c].points[j], push), 1e-6f) << c << ", " << j;
            }
        const Vector calm = Effect26::wind(0.4f, 0.5f, t, 0.0f);
        EXPECT_EQ(calm.x, 0.0f);
        EXPECT_EQ(calm.y, 0.0f);
        EXPECT_NEAR(calm.z, std::sin(2.55f * 0.4f + 3.33f * t + 1.7f * 0.5f), 1e-5f);

        std::vector<Vector> before;
        for (const Effect26OneArm& arm : flag->arms)
            before.push_back(arm.points[39]);
        flag->update(0.1);
        float moved = 0.0f;
        for (int c = 0; c < 5; ++c)
            moved += distance(flag->arms[c].points[39], before[size_t(c)]);
        EXPECT_GT(moved, 0.01f);
        // The chain keeps its links.
        for (const Effect26OneArm& arm : flag->arms)
            for (int j = 2; j < 40; ++j)
                ASSERT_NEAR(distance(arm.points[j], arm.points[j - 1]), 25.0f, 1e-3f);
    }
}

TEST_F(Effect26Test, TheRootsLieOnTheAnchorLine)
{
    SmartPtr<Effect26> flag = makeFlag(5, 40, 0.0f);
    flag->setAnchors(Vector(0.0f, 100.0f, 0.0f), Vector(0.0f, -100.0f, 40.0f));
    flag->update(0.05);
    for (int c = 0; c < 5; ++c) {
        const Vector root = Vector(0.0f, 100.0f, 0.0f) + Vector(0.0f, -200.0f, 40.0f) * (float(c) / 4.0f);
        const Vector push = Effect26::wind(float(c) / 5.0f, 0.0f, float(flag->time), 0.0f) * 0.3f;
        EXPECT_LT(distance(flag->arms[c].points[0], root + push), 1e-4f) << c;
    }
}

// A single column or row has no spread: those terms are 0, and nothing turns into a NaN.
TEST_F(Effect26Test, OneColumnOrOneRowStaysFinite)
{
    struct Case {
        int columns, rows;
        int triangles;
    };
    for (const Case c : {Case{1, 40, 0}, Case{5, 1, 0}, Case{1, 1, 0}, Case{2, 2, 2}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        SmartPtr<Effect26> flag = makeFlag(c.columns, c.rows);
        flag->setAnchors(Vector(-50.0f, 0.0f, 0.0f), Vector(50.0f, 0.0f, 0.0f));
        for (int i = 0; i < 3; ++i)
            flag->update(0.02);
        EXPECT_EQ(flag->mesh->getTriangleCount(), c.triangles);
        for (const Vector& p : flag->mesh->vertices)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        for (const TextureVertex& uv : flag->mesh->getTextureVertexSet(0)->vertices)
            ASSERT_TRUE(std::isfinite(uv.coords[0]) && std::isfinite(uv.coords[1]));
        if (c.columns == 1) {
            const Vector push = Effect26::wind(0.0f, 0.0f, float(flag->time), 5.0f) * 0.3f;
            EXPECT_LT(distance(flag->arms[0].points[0] - push, Vector(-50.0f, 0.0f, 0.0f)), 1e-4f);
        }
        renderer->beginScene();
        flag->render(nullptr, PASS_FRAME);
        renderer->endScene();
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// Passes 1, 2, 4, 8 and 16; no state is put back; once stepped, every render rebuilds.
TEST_F(Effect26Test, DrawsInEveryPassButTheShadowAndRestoresNothing)
{
    SmartPtr<Effect26> flag = makeFlag();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *flag,
                                         {PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
    flag->update(0.02);
    renderer->beginScene();
    int from = spy->mark();
    flag->render(nullptr, PASS_MIRROR);
    // Only lighting of its own; the mesh draw sets the cull mode of its material, as every one does.
    std::vector<std::pair<int, uint32_t>> own;
    for (const auto& state : spy->renderStates(from))
        if (state.first != RS_CULLMODE)
            own.push_back(state);
    EXPECT_EQ(own, (std::vector<std::pair<int, uint32_t>>{{RS_LIGHTING, 0}}));
    EXPECT_EQ(spy->count(RendererRequest::DEFER_MODE, from), 0);
    EXPECT_TRUE(flag->dirty);
    flag->arms[3].points[10].set(1.0f, 2.0f, 3.0f);
    flag->render(nullptr, PASS_FRAME);
    EXPECT_EQ(distance(flag->mesh->vertices[5 * 10 + 3], Vector(1.0f, 202.0f, 3.0f)), 0.0f);
    renderer->endScene();
    flag->setRunning(false);
    const double kept = flag->time;
    flag->update(1.0);
    EXPECT_EQ(flag->time, kept);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *flag, {0, false}));
}

// Markers flag1Point0, flag2Point0, FLAG2POINT1 and flag3Point0 make two flags; flag 1 lacks
// its second marker (the node of that name is no sphere) and is skipped; flag 2 hangs from
// its markers as the camera places them.
TEST_F(Effect26Test, FlagsHangOnlyWhereBothMarkersAre)
{
    writeText("flag.wrl", kMarkedMast);
    SmartPtr<Effect26Object> flags = new Effect26Object(renderer);
    flags->init();
    ASSERT_TRUE(flags->scene);
    ASSERT_EQ(flags->markers.getSize(), 4);
    ASSERT_EQ(flags->flags.getSize(), 2);
    EXPECT_FALSE(flags->findMarker("flag", 1, 1));
    ASSERT_TRUE(flags->findMarker("FLAG", 2, 1));
    EXPECT_EQ(flags->findMarker("flag", 2, 1)->getName(), "FLAG2POINT1");
    EXPECT_FALSE(flags->findMarker("flag", 4, 0));
    EXPECT_TRUE(capture.boxes().empty());

    flags->update(0.5);
    spy->name(flags->flags[0]->texture.get(), "bflag");
    renderer->beginScene();
    const int from = spy->mark();
    flags->render(nullptr, PASS_FRAME);
    renderer->endScene();
    int flagDraws = 0;
    for (const RendererSpy::Call& call : spy->find(RendererRequest::SET_TEXTURE, from))
        flagDraws += call.object == flags->flags[0]->texture.get();
    EXPECT_EQ(flagDraws, 1);

    Vector a = flags->findMarker("flag", 2, 0)->getWorldMatrix().getTranslation();
    Vector b = flags->findMarker("flag", 2, 1)->getWorldMatrix().getTranslation();
    a.transformPoint(flags->camera);
    b.transformPoint(flags->camera);
    EXPECT_LT(distance(flags->flags[1]->anchorA, a), 1e-3f);
    EXPECT_LT(distance(flags->flags[1]->anchorB, b), 1e-3f);
    EXPECT_EQ(flags->flags[0]->anchorA.lengthSquared(), 0.0f);
    EXPECT_EQ(flags->flags[0]->anchorB.lengthSquared(), 0.0f);
    // The flags step with the object.
    EXPECT_EQ(flags->flags[0]->time, 0.5);
    EXPECT_EQ(flags->flags[1]->time, 0.5);

    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *flags, {PASS_FRAME | PASS_LAYER}));
}

// The first camera looks from the path's point at itself: degenerate, but every element is
// finite; the next one looks along the path from the previous point.
TEST_F(Effect26Test, TheCameraFollowsThePathFromItsFirstFrame)
{
    writeText("flag.wrl", kMarkedMast);
    SmartPtr<Effect26Object> flags = new Effect26Object(renderer);
    flags->init();
    flags->update(0.25);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(std::isfinite(flags->camera.m[r][c])) << r << ", " << c;
    const Vector first = Effect26Object::pathAt(0.25f);
    flags->update(0.25);
    const Vector second = Effect26Object::pathAt(0.5f);
    const Vector along = (second - first).getNormalized();
    EXPECT_LT(distance(flags->camera.getTranslation(), first), 1e-3f);
    EXPECT_LT(distance(Vector(flags->camera.m[2][0], flags->camera.m[2][1], flags->camera.m[2][2]), along), 1e-4f);
}

// An odd count of markers makes (count - 1) / 2 flags.
TEST_F(Effect26Test, AnOddMarkerCountLeavesTheLastOneOut)
{
    writeText("flag.wrl", "#VRML V2.0 utf8\n"
                          "DEF flag1Point0 Transform { children [ Shape { geometry Sphere { } } ] }\n"
                          "DEF flag1Point1 Transform { children [ Shape { geometry Sphere { } } ] }\n"
                          "DEF Flag2Point0 Transform { children [ Shape { geometry Sphere { } } ] }\n");
    SmartPtr<Effect26Object> flags = new Effect26Object(renderer);
    flags->init();
    EXPECT_EQ(flags->markers.getSize(), 3);
    EXPECT_EQ(flags->flags.getSize(), 1);
}

// Without the scene (a fatal report, then nothing): no markers, no flags, nothing drawn.
TEST_F(Effect26Test, WithoutTheSceneNothingIsDrawn)
{
    SmartPtr<Effect26Object> flags = new Effect26Object(renderer);
    flags->init();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text.rfind("RM_Object::loadObjectIntern - Object not found:flag, looked for as ", 0), 0u);
    EXPECT_FALSE(flags->scene);
    EXPECT_EQ(flags->markers.getSize(), 0);
    EXPECT_EQ(flags->flags.getSize(), 0);
    flags->update(0.1);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *flags, {0, false}));
}
