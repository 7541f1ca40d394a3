/*
 * Tests Effect8, which places 30 spheres of radius 40 in one mesh, bends each vertex towards the
 * other spheres' centres and draws the result lit with a cube map. The tests check the mesh layout
 * and counts from init, the centres at time 0, the shape of a lone sphere, the bounds of a single
 * pull and of the summed pulls, and which passes draw. Vertex v of ring r, column s of sphere b
 * sits at index 506 b + 22 r + s, with 23 rings of 22 columns per sphere.
 */
#include "effects/Effect8.h"
#include "tests/effects/CubeMapEffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class Effect8Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        // The solid colour that init places in the cube map; the init test reads it back from face
        // 5.
        writeJpeg("HIMMEL", 16, 16, 0xFF4070D0u);
    }
    SmartPtr<Effect8> makeSpheres()
    {
        SmartPtr<Effect8> spheres = new Effect8(renderer);
        spheres->init();
        return spheres;
    }
    // The unit direction of ring r, column s.
    static Vector direction(int r, int s)
    {
        // phi runs from 0 at +y to pi over rings 0..22 and lambda around 22 columns; ring 11,
        // column 0 gives (0, 0, 1).
        const double phi = 3.141592653589793 * r / 22.0, lambda = 2.0 * 3.141592653589793 * s / 22.0;
        return Vector(float(std::sin(lambda) * std::sin(phi)), float(std::cos(phi)), float(std::cos(lambda) * std::sin(phi)));
    }
};

} // namespace

TEST_F(Effect8Test, InitBuildsThirtySpheresOfResolutionTwentyTwoInOneMesh)
{
    SmartPtr<Effect8> spheres = new Effect8(renderer);
    EXPECT_TRUE(spheres->running);
    const int from = spy->mark();
    spheres->init();
    EXPECT_EQ(spheres->sphereCount, 30);
    EXPECT_EQ(spheres->resolution, 22);
    EXPECT_EQ(spheres->radius, 40.0f);
    EXPECT_EQ(spheres->time, 0.0);
    EXPECT_TRUE(spheres->displayDirty);
    EXPECT_TRUE(spheres->transform.equals(Matrix()));
    Mesh& mesh = *spheres->mesh;
    // Per sphere 2 x 22 x 22 = 968 triangles and 23 x 22 = 506 vertices; times 30 these give 29040
    // and 15180, with one normal per vertex.
    EXPECT_EQ(mesh.getTriangleCount(), 29040);
    EXPECT_EQ(mesh.getVertexCount(), 15180);
    EXPECT_EQ(mesh.getNormalCount(), 15180);
    EXPECT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.colors[0].getARGB(), Color(0.5f, 0.5f, 0.5f, 1.0f).getARGB());
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
    // Sphere 1, row 3, column 21: the column wraps to 0 of the row.
    const int vb = 23 * 22, t = 2 * 22 * 22 + 2 * (22 * 3 + 21);
    EXPECT_EQ((std::vector<int>{mesh.triangles[t].vertices[0], mesh.triangles[t].vertices[1], mesh.triangles[t].vertices[2]}),
              (std::vector<int>{vb + 4 * 22, vb + 3 * 22, vb + 3 * 22 + 21}));
    const Triangle& next = mesh.triangles[t + 1];
    EXPECT_EQ((std::vector<int>{next.vertices[0], next.vertices[1], next.vertices[2]}),
              (std::vector<int>{vb + 3 * 22 + 21, vb + 4 * 22 + 21, vb + 4 * 22}));
    // Normal indices equal vertex indices, and every triangle uses the single colour 0.
    EXPECT_EQ(next.normals[1], next.vertices[1]);
    EXPECT_EQ(next.colors[0], 0);

    int cubes = 0;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::CREATE, from))
        cubes += c.index == RendererRequest::CUBE_TEXTURE;
    // Only one cube texture is created during init, whatever else it creates.
    EXPECT_EQ(cubes, 1);
    SmartPtr<Image> face = spheres->cubeMap->getImage(5);
    ASSERT_TRUE(face);
    // The index assumes 256-pixel rows, taking the middle pixel of a 256 x 256 face, compared
    // within a tolerance of 4.
    EXPECT_TRUE(near(face->getPixels()[128 * 256 + 128], 0xFF4070D0u, 4));
}

// The centres of time 0, from the formula (computed in single precision, where the angles of
// the last spheres reach about 180 radians).
TEST_F(Effect8Test, TheCentresAreThoseOfTimeZero)
{
    SmartPtr<Effect8> spheres = makeSpheres();
    ASSERT_EQ(spheres->centres.getSize(), 30);
    for (int i : {0, 1, 7, 29}) {
        SCOPED_TRACE(i);
        const double k = i / 5.0 + 2.0 * 3.141592653589793;
        const Vector& c = spheres->centres[i];
        // The tolerance of 0.05 allows for the centres being computed in single precision.
        EXPECT_NEAR(c.x, 550.0 * std::sin(k * 77.0 * i / 100.0), 0.05);
        EXPECT_NEAR(c.y, 200.0 * std::cos(55.0 * i * k / 100.0) + 200.0, 0.05);
        EXPECT_NEAR(c.z, 550.0 * std::cos(33.0 * i * (k + 1.0) / 100.0), 0.05);
    }
    // Time runs on; nothing drawn changes.
    const Vector before = spheres->mesh->vertices[1234];
    renderer->beginScene();
    spheres->render(nullptr, PASS_FRAME);
    renderer->endScene();
    // Only time changes; the next render must neither create anything nor alter vertices, so the
    // mesh keeps the shape of time 0.
    spheres->update(7.5);
    EXPECT_EQ(spheres->time, 7.5);
    const int from = spy->mark();
    renderer->beginScene();
    spheres->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);
    EXPECT_EQ(spheres->mesh->vertices[1234].x, before.x);
    EXPECT_NE(spheres->sphereCentre(3).x, spheres->centres[3].x) << "a later time would move them";
}

// A lone sphere is round: its own centre pulls nothing.
TEST_F(Effect8Test, ALoneSphereKeepsItsRadius)
{
    SmartPtr<Effect8> spheres = makeSpheres();
    // Rebuilding with one sphere leaves a single sphere's 506 vertices and 968 triangles, with no
    // other centre to pull them.
    spheres->sphereCount = 1;
    spheres->buildSpheres();
    Mesh& mesh = *spheres->mesh;
    ASSERT_EQ(mesh.getVertexCount(), 23 * 22);
    ASSERT_EQ(mesh.getTriangleCount(), 2 * 22 * 22);
    for (int v = 0; v < mesh.getVertexCount(); ++v)
        ASSERT_NEAR((mesh.vertices[v] - spheres->centres[0]).length(), 40.0f, 1e-3f) << v;
    // The generated normals point outwards.
    EXPECT_GT(mesh.normals[22 * 11].dot(mesh.vertices[22 * 11] - spheres->centres[0]), 0.0f);
}

// A pull along the line to the other sphere is at most 0.73 x 0.5 / 7 of the distance, and
// nothing at or beyond the threshold (|n - u| = sqrt(2) / 1.2).
TEST_F(Effect8Test, APullReachesOnlyWithinTheThresholdAndIsBounded)
{
    // sqrt(2) / 1.2 = 1.1785113.
    EXPECT_NEAR(Effect8::threshold(), 1.1785113f, 1e-6f);
    const Vector centre(0.0f, 0.0f, 0.0f), other(300.0f, 0.0f, 0.0f);
    // The largest pull is 300 x 0.73 x 0.5 / 7, about 15.64, reached when the vertex direction
    // points straight at the other sphere.
    const float full = 300.0f * 0.73f * 0.5f / 7.0f;
    const struct {
        // For unit vectors at angle a, |n - u| is 2 sin(a / 2), and the falloff is (1 - |n - u| /
        // threshold) cubed; at 72 degrees 2 sin 36 is 1.1756, just inside, and at 73 degrees 2 sin
        // 36.5 is 1.1894, just beyond.
        float angleDegrees; // between the vertex direction and the line to the other sphere
        float expected;
    } cases[] = {
        {0.0f, full},
        {30.0f, full * std::pow(1.0f - 2.0f * std::sin(15.0f * 0.017453292f) / 1.1785113f, 3.0f)},
        {72.0f, full * std::pow(1.0f - 2.0f * std::sin(36.0f * 0.017453292f) / 1.1785113f, 3.0f)},
        {73.0f, 0.0f},
        {180.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const float a = c.angleDegrees * 0.017453292f;
        const Vector u(std::cos(a), std::sin(a), 0.0f);
        const Vector p = Effect8::pull(centre, u, other);
        EXPECT_NEAR(p.x, c.expected, 1e-3f) << c.angleDegrees;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_LE(p.length(), full + 1e-4f);
    }
    // With the other centre equal to its own, the distance and so the pull are zero.
    EXPECT_EQ(Effect8::pull(centre, Vector(0.0f, 1.0f, 0.0f), centre).length(), 0.0f) << "itself";
}

// In the built set every vertex lies within the sum of its neighbours' largest pulls of its
// undisturbed place.
TEST_F(Effect8Test, EveryVertexStaysWithinTheBoundOfItsNeighboursPulls)
{
    SmartPtr<Effect8> spheres = makeSpheres();
    const Mesh& mesh = *spheres->mesh;
    for (int b : {0, 13, 29}) {
        float bound = 0.0f;
        for (int j = 0; j < 30; ++j)
            bound += (spheres->centres[j] - spheres->centres[b]).length() * 0.73f * 0.5f / 7.0f;
        int moved = 0;
        for (int r = 0; r <= 22; ++r)
            for (int s = 0; s < 22; ++s) {
                const Vector rest = spheres->centres[b] + direction(r, s) * 40.0f;
                // 23 x 22 = 506 vertices per sphere, so this is ring r, column s of sphere b.
                const float d = (mesh.vertices[(23 * 22) * b + r * 22 + s] - rest).length();
                ASSERT_LE(d, bound + 1e-2f);
                // Counts vertices displaced by more than 0.01, so each checked sphere must show
                // some bending and not only stay within the bound.
                moved += d > 1e-2f;
            }
        EXPECT_GT(moved, 0) << b;
    }
}

TEST_F(Effect8Test, DrawnLitWithTheCubeInFrameGlowMirrorAndLayerPasses)
{
    SmartPtr<Effect8> spheres = makeSpheres();
    spy->name(spheres->cubeMap.get(), "cube");
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *spheres, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
    // The first rendered pass has cleared the flag that asks for the display to be rebuilt.
    EXPECT_FALSE(spheres->displayDirty);
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        const int from = spy->mark();
        spheres->render(nullptr, pass);
        // Lighting on is the first state each pass sets.
        EXPECT_EQ(spy->renderStates(from).front(), std::make_pair(int(RS_LIGHTING), 1u));
        // CREATE is included so that a display or texture created during a pass would break the
        // expected texture, world, draw sequence.
        EXPECT_EQ(spy->sequence(from, -1,
                                {RendererRequest::SET_TEXTURE, RendererRequest::OBJECT_TRANSFORM,
                                 RendererRequest::DRAW_TRIANGLES, RendererRequest::CREATE}),
                  (std::vector<std::string>{"setTexture 0 cube", "world 0", "draw"}));
        renderer->endScene();
    }
    spheres->setRunning(false);
    // Once stopped, the passes are checked against the stopped expectation {0, false}.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *spheres, {0, false}));
}
