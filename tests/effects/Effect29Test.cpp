#include "core/MathHelpers.h"
#include "effects/Effect29.h"
#include "tests/effects/CubeMapEffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;
constexpr double kDegree = 3.141592653589793 / 180.0;

class Effect29Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        writeJpeg("tronic2", 16, 16, 0xFF2060A0u);
        engineSrand(29);
    }
    SmartPtr<Effect29> makePlant()
    {
        SmartPtr<Effect29> plant = new Effect29(renderer);
        plant->init();
        return plant;
    }
    static std::vector<Vector> positions(const Mesh& mesh)
    {
        return std::vector<Vector>(mesh.vertices.begin(), mesh.vertices.end());
    }
    static bool samePositions(const std::vector<Vector>& a, const std::vector<Vector>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
                return false;
        return true;
    }
    static void expectVector(const Vector& v, float x, float y, float z, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
        EXPECT_NEAR(v.z, z, tolerance);
    }
};

} // namespace

// "F" with the one rule over four levels: 1 + 11 + 121 + 1331 thorns and 11 turns in each of
// the 133 replacements, the same every build.
TEST_F(Effect29Test, InitGrowsTheWholePlantAndLaterBuildsKeepItsShape)
{
    SmartPtr<Effect29> plant = makePlant();
    EXPECT_EQ(plant->time, 0.0);
    EXPECT_EQ(plant->depth, 4);
    EXPECT_TRUE(plant->axiom == "F");
    ASSERT_EQ(plant->rules.getSize(), int('F') + 1);
    EXPECT_TRUE(plant->rules[int('F')] == "+FF+[+F[F]-F-F]-[-F+F-[F]++F]F");
    EXPECT_EQ(plant->rules[int('E')].getLength(), 0);
    Mesh& mesh = *plant->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 8784);
    EXPECT_EQ(mesh.getNormalCount(), 8784);
    EXPECT_EQ(mesh.getTriangleCount(), 10248);
    EXPECT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.colors[0].getARGB(), 0xFFFFFFFFu);
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
    EXPECT_TRUE(mesh.getMaterial(0).clearTextureStage);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    ASSERT_EQ(plant->angles.getSize(), 1463);
    EXPECT_EQ(plant->angleCursor, 1463);
    EXPECT_EQ(plant->stack.getSize(), 0);
    ASSERT_TRUE(plant->sphereMap);

    std::vector<Vector> kept(plant->angles.begin(), plant->angles.end());
    plant->time = 17.0;
    plant->generate();
    EXPECT_EQ(mesh.getVertexCount(), 8784);
    EXPECT_EQ(mesh.getTriangleCount(), 10248);
    ASSERT_EQ(plant->angles.getSize(), 1463);
    EXPECT_TRUE(samePositions(kept, std::vector<Vector>(plant->angles.begin(), plant->angles.end())));
}

// New triples are drawn in x, y, z order: 20 +- 13 degrees, then 80 +- 13 twice.
TEST_F(Effect29Test, NewAngleTriplesLieAroundTwentyAndEightyDegrees)
{
    SmartPtr<Effect29> plant = makePlant();
    for (const Vector& a : plant->angles) {
        ASSERT_GE(a.x, float(7.0 * kDegree - 1e-5));
        ASSERT_LE(a.x, float(33.0 * kDegree + 1e-5));
        ASSERT_GE(a.y, float(67.0 * kDegree - 1e-5));
        ASSERT_LE(a.y, float(93.0 * kDegree + 1e-5));
        ASSERT_GE(a.z, float(67.0 * kDegree - 1e-5));
        ASSERT_LE(a.z, float(93.0 * kDegree + 1e-5));
    }
    engineSrand(5);
    const float r1 = randomUnit(), r2 = randomUnit(), r3 = randomUnit();
    engineSrand(5);
    const Vector drawn = Effect29::randomAngles();
    EXPECT_NEAR(drawn.x, ((r1 - 0.5) * 26.0 + 20.0) * kDegree, 1e-5);
    EXPECT_NEAR(drawn.y, ((r2 - 0.5) * 26.0 + 80.0) * kDegree, 1e-5);
    EXPECT_NEAR(drawn.z, ((r3 - 0.5) * 26.0 + 80.0) * kDegree, 1e-5);
}

TEST_F(Effect29Test, TheSwayIsTheSameThreeSinesOfHalfTheTimeForEveryTurn)
{
    for (float t : {0.0f, 1.0f, 2.5f, 10.0f, -4.0f, 100.0f}) {
        SCOPED_TRACE(t);
        const Vector s = Effect29::sway(t);
        EXPECT_NEAR(s.x, 0.35 * std::sin(t / 2.0 + 0.7854), 1e-5);
        EXPECT_NEAR(s.y, 0.45 * std::sin(t / 2.0 + 3.1416), 1e-5);
        EXPECT_NEAR(s.z, 0.55 * std::sin(t / 2.0 + 3.9270), 1e-5);
    }
}

// The first build used the new triples unswayed; from then on every build at one time gives
// the same plant, and another time bends it.
TEST_F(Effect29Test, BuildsAtOneTimeGiveIdenticalPositions)
{
    SmartPtr<Effect29> plant = makePlant();
    const std::vector<Vector> first = positions(*plant->mesh);
    plant->time = 3.0;
    plant->generate();
    const std::vector<Vector> swayed = positions(*plant->mesh);
    EXPECT_FALSE(samePositions(first, swayed));
    plant->generate();
    EXPECT_TRUE(samePositions(swayed, positions(*plant->mesh)));
    plant->time = 3.5;
    plant->generate();
    EXPECT_FALSE(samePositions(swayed, positions(*plant->mesh)));
    // The first thorn comes before any turn: it never moves.
    expectVector(plant->mesh->vertices[3], 0.0f, 10.0f, 5.0f);
}

// A thorn: three corners at the turtle, three around the end at radius 5 (turned with the
// turtle), side normals pointing out, seven triangles.
TEST_F(Effect29Test, EachThornIsAThreeSidedConeAlongTheTurtle)
{
    SmartPtr<Effect29> plant = makePlant();
    plant->depth = 1;
    plant->setAxiom("F");
    plant->generate();
    Mesh& mesh = *plant->mesh;
    ASSERT_EQ(mesh.getVertexCount(), 6);
    ASSERT_EQ(mesh.getTriangleCount(), 7);
    for (int k = 0; k < 3; ++k)
        expectVector(mesh.vertices[k], 0.0f, 0.0f, 0.0f);
    const float s = 5.0f * std::sin(2.0943951f);
    expectVector(mesh.vertices[3], 0.0f, 10.0f, 5.0f);
    expectVector(mesh.vertices[4], s, 10.0f, -2.5f);
    expectVector(mesh.vertices[5], -s, 10.0f, -2.5f);
    expectVector(mesh.normals[0], 0.0f, 0.0f, 1.0f);
    expectVector(mesh.normals[4], s / 5.0f, 0.0f, -0.5f);
    const int expected[7][3] = {{4, 3, 0}, {0, 1, 4}, {5, 4, 1}, {1, 2, 5}, {3, 5, 2}, {2, 0, 3}, {3, 4, 5}};
    for (int t = 0; t < 7; ++t) {
        const Triangle& tri = mesh.triangles[t];
        EXPECT_EQ((std::vector<int>{tri.vertices[0], tri.vertices[1], tri.vertices[2]}),
                  (std::vector<int>{expected[t][0], expected[t][1], expected[t][2]}))
            << t;
        EXPECT_EQ(tri.normals[1], tri.vertices[1]);
        EXPECT_EQ(tri.colors[2], 0);
    }
    // A second build starts again from an empty mesh.
    plant->generate();
    EXPECT_EQ(mesh.getVertexCount(), 6);
}

// "[" keeps the turtle, "]" brings it back; a "]" with nothing kept changes nothing.
TEST_F(Effect29Test, TheStackKeepsAndRestoresTheTurtle)
{
    SmartPtr<Effect29> plant = makePlant();
    plant->depth = 1;
    plant->setAxiom("F[+F]F");
    plant->generate();
    Mesh& mesh = *plant->mesh;
    ASSERT_EQ(mesh.getVertexCount(), 18);
    // The third thorn starts where the first ended and grows straight up.
    expectVector(mesh.vertices[12], 0.0f, 10.0f, 0.0f);
    expectVector(mesh.vertices[15], 0.0f, 20.0f, 5.0f);
    // The second, turned, starts there too but leaves the axis.
    expectVector(mesh.vertices[6], 0.0f, 10.0f, 0.0f);
    EXPECT_GT(std::fabs(mesh.vertices[9].x) + std::fabs(mesh.vertices[9].z), 1.0f);
    EXPECT_EQ(plant->stack.getSize(), 0);

    plant->setAxiom("F]]F");
    plant->generate();
    expectVector(mesh.vertices[6], 0.0f, 10.0f, 0.0f);
    expectVector(mesh.vertices[9], 0.0f, 20.0f, 5.0f);
    // Letters without a rule are drawn only; other symbols do nothing.
    plant->depth = 4;
    plant->setAxiom("Gxn?u");
    plant->generate();
    EXPECT_EQ(mesh.getVertexCount(), 0);
    plant->setRule('G', "F");
    plant->setAxiom("G");
    plant->depth = 2;
    plant->generate();
    EXPECT_EQ(mesh.getVertexCount(), 6);
}

// Frame and layer passes rebuild and draw three additive copies turned about y with the
// sphere map locked in and lighting locked off; blending goes off again afterwards. The glow
// pass draws once, unturned, without rebuilding or blending. Each draw's material would unbind
// stage 0 (it names no texture): the lock keeps the sphere map.
TEST_F(Effect29Test, PassesDrawThreeTurnedCopiesOrOneAndReleaseTheirLocks)
{
    SmartPtr<Effect29> plant = makePlant();
    spy->name(plant->sphereMap.get(), "sphere");
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *plant, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    plant->time = 2.0;
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        plant->mesh->vertices[0] = Vector(1e6f, 0.0f, 0.0f);
        const int from = spy->mark();
        plant->render(nullptr, pass);
        EXPECT_EQ(plant->mesh->vertices[0].x, 0.0f) << "rebuilt";
        EXPECT_EQ(spy->lockOrder(from), (Seq{"lock LIGHTING", "lock TEXTURE", "unlock TEXTURE", "unlock LIGHTING"}));
        EXPECT_EQ(spy->sequence(from, -1,
                                {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE,
                                 RendererRequest::DRAW_TRIANGLES, RendererRequest::OBJECT_TRANSFORM}),
                  (Seq{"world 0", "setTexture 0 sphere", "deferMode 2", "setTexture 0 null refused", "draw deferred",
                       "world 0", "setTexture 0 null refused", "draw deferred", "world 0", "setTexture 0 null refused",
                       "draw deferred", "deferMode 1"}));
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        ASSERT_EQ(worlds.size(), 3u);
        const float turns[3] = {0.0f, 2.0944f, 4.1888f};
        for (int i = 0; i < 3; ++i) {
            Matrix turned;
            turned.rotationY(turns[i]);
            EXPECT_TRUE(worlds[size_t(i)].matrix.equals(turned)) << i;
        }
        const std::vector<std::pair<int, uint32_t>> states = spy->renderStates(from);
        EXPECT_NE(std::find(states.begin(), states.end(), std::make_pair(int(RS_SRCBLEND), uint32_t(BLEND_ONE))),
                  states.end());
        EXPECT_NE(std::find(states.begin(), states.end(), std::make_pair(int(RS_DESTBLEND), uint32_t(BLEND_ONE))),
                  states.end());
        EXPECT_EQ(states.back(), std::make_pair(int(RS_ALPHABLENDENABLE), 0u));
        EXPECT_TRUE(effectChecks::restored(renderer));
        EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
        EXPECT_TRUE(renderer->isStateChangeable(RS_LIGHTING));
        EXPECT_TRUE(renderer->isStateChangeable(CHANGEABLE_TEXTURE));
        renderer->endScene();
    }

    renderer->beginScene();
    plant->mesh->vertices[0] = Vector(1e6f, 0.0f, 0.0f);
    const int from = spy->mark();
    plant->render(nullptr, PASS_GLOW);
    EXPECT_EQ(plant->mesh->vertices[0].x, 1e6f) << "not rebuilt";
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES}),
              (Seq{"setTexture 0 sphere", "setTexture 0 null refused", "draw"}));
    EXPECT_EQ(spy->lockOrder(from), (Seq{"lock LIGHTING", "lock TEXTURE", "unlock TEXTURE", "unlock LIGHTING"}));
    for (const auto& state : spy->renderStates(from))
        EXPECT_NE(state.first, int(RS_ALPHABLENDENABLE));
    EXPECT_EQ(spy->count(RendererRequest::DEFER_MODE, from), 0);
    renderer->endScene();

    plant->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *plant, {0, false}));
}

// Over black, the three copies add the sphere map's colour: what shows has its hue.
TEST_F(Effect29Test, ThePlantAddsItsSphereMapOverBlack)
{
    SmartPtr<Effect29> plant = makePlant();
    startPerspectiveFrame(Vector(0.0f, 60.0f, -260.0f), Vector(0.0f, 60.0f, 0.0f), 10.0f, 2000.0f);
    plant->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> shot = endFrame();
    int lit = 0, offHue = 0;
    for (uint32_t p : shot) {
        const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
        if (b < 20)
            continue;
        ++lit;
        offHue += r > g || g > b;
    }
    EXPECT_GT(lit, int(shot.size()) / 20);
    EXPECT_EQ(offHue, 0);
}
