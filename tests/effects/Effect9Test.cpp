/*
 * Drives the Effect9 metaball effect through ball placement, field sampling, surface building,
 * animation and rendering, and checks each against values worked out by hand. The fixture builds a
 * fully initialised effect, and its helpers check what a build leaves behind: placeBalls swaps in
 * chosen balls, crossedEdges counts lattice edges where the threshold is crossed, closed checks
 * mesh topology and winding, and caseOf recomputes a cube's corner mask. Most tests set balls,
 * call buildSurface or render between beginScene and endScene, then inspect the mesh, the lattice
 * arrays or the renderer requests the spy recorded. Surface snapshots let two separate builds be
 * compared float for float.
 */
#include "core/MathHelpers.h"
#include "core/MetaballTables.h"
#include "effects/Effect9.h"
#include "render/Dot3Texture.h"
#include "render/SphereTexture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/MeshDisplay.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Colour given to any placed ball that has no entry in the colour list passed to placeBalls.
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// What a build leaves in the mesh, for comparing two builds.
struct Surface {
    // Components are flattened in mesh order, so equal Surfaces mean the same data in the same
    // order, not just the same shape.
    std::vector<float> vertices, normals, colors;
    std::vector<int> triangles;
    bool operator==(const Surface& o) const
    {
        // Exact equality with no tolerance: a rebuild is expected to reproduce a fresh build bit
        // for bit.
        return vertices == o.vertices && normals == o.normals && colors == o.colors && triangles == o.triangles;
    }
};

// Each triangle contributes ten ints: three vertex indices, three normal indices, three colour
// indices, then its material.
Surface surfaceOf(Mesh& mesh)
{
    Surface s;
    for (const Vector& v : mesh.vertices)
        s.vertices.insert(s.vertices.end(), {v.x, v.y, v.z});
    for (const Vector& n : mesh.normals)
        s.normals.insert(s.normals.end(), {n.x, n.y, n.z});
    for (const Color& c : mesh.colors)
        s.colors.insert(s.colors.end(), {c.r, c.g, c.b, c.a});
    for (const Triangle& t : mesh.triangles)
        s.triangles.insert(s.triangles.end(), {t.vertices[0], t.vertices[1], t.vertices[2], t.normals[0], t.normals[1],
                                               t.normals[2], t.colors[0], t.colors[1], t.colors[2], t.material});
    return s;
}

// Right-handed cross product; applied to two edges of a triangle it gives the face normal implied
// by the winding order.
Vector cross(const Vector& a, const Vector& b)
{
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

class Effect9Test : public EffectFixture {
protected:
    // The image is written before the effect is constructed, and init runs at once, so callers get
    // balls, lattice arrays and a first surface already built.
    SmartPtr<Effect9> makeEffect()
    {
        writeJpeg("metaballs_bump", 64, 64, 0xFF808080u);
        SmartPtr<Effect9> effect = new Effect9(renderer);
        effect->init();
        return effect;
    }

    // Replaces the balls by hand-placed ones of strength 1.
    static void placeBalls(Effect9& effect, const std::vector<Vector>& centres,
                           const std::vector<Color>& colors = {})
    {
        // Old balls are dropped first so only the given centres remain; ballCount is brought into
        // step at the end.
        effect.balls.setSize(0);
        for (size_t i = 0; i < centres.size(); ++i) {
            SmartPtr<Effect9MetaBall> ball = new Effect9MetaBall();
            ball->position = centres[i];
            // With the 800-unit lattice and 4-unit field used here, toField divides by 200: a
            // centre at 400 becomes 2.0 in field units.
            ball->fieldPosition = effect.toField(centres[i]);
            ball->color = i < colors.size() ? colors[i] : kWhite;
            effect.balls.add(ball);
        }
        // Kept equal to the array size so the next build uses exactly the new balls.
        effect.ballCount = effect.balls.getSize();
    }

    // Lattice edges whose two ends lie on different sides of the threshold, after a build.
    static int crossedEdges(Effect9& e)
    {
        // The lattice has one more point than cells on each axis, so the loops run to <= n: 30
        // cells give 31 points, hence 31^3 = 29791 lattice entries against 30^3 = 27000 cubes.
        const int nx = e.cellCount[0], ny = e.cellCount[1], nz = e.cellCount[2];
        // Strictly greater than the threshold counts as inside, the same rule the equality test
        // below pins down.
        auto above = [&](int i, int j, int k) { return e.getFieldValue(i, j, k) > e.threshold; };
        int crossed = 0;
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i) {
                    const bool here = above(i, j, k);
                    // Each point checks only its +x, +y and +z neighbours where they exist, so
                    // each lattice edge is counted exactly once; tests compare this with
                    // vertexCount to show one vertex per crossed edge, shared by every cube around
                    // that edge.
                    crossed += (i < nx && above(i + 1, j, k) != here) + (j < ny && above(i, j + 1, k) != here) +
                               (k < nz && above(i, j, k + 1) != here);
                }
        return crossed;
    }

    // Closed and consistently wound: every directed edge once, its reverse once.
    static ::testing::AssertionResult closed(Mesh& mesh, int vertexCount)
    {
        // Counts each directed edge a->b over all triangles, in the order the triangle lists its
        // corners.
        std::map<std::pair<int, int>, int> directed;
        for (const Triangle& t : mesh.triangles)
            for (int c = 0; c < 3; ++c) {
                const int a = t.vertices[c], b = t.vertices[(c + 1) % 3];
                // Indices are range-checked before use, so a bad index gives a failure message
                // rather than a wrong count.
                if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount)
                    return ::testing::AssertionFailure() << "index outside the vertices: " << a << ", " << b;
                ++directed[{a, b}];
            }
        for (const auto& [edge, count] : directed) {
            const auto back = directed.find({edge.second, edge.first});
            // Closed and consistently wound means each directed edge appears once and its reverse
            // once: two triangles sharing vertices 3 and 5 must use the edge as 3->5 in one and
            // 5->3 in the other.
            if (count != 1 || back == directed.end() || back->second != 1)
                return ::testing::AssertionFailure()
                       << "edge " << edge.first << "-" << edge.second << " used " << count << " times, reverse "
                       << (back == directed.end() ? 0 : back->second);
        }
        // Without this an empty mesh would pass, since the loop above has nothing to reject.
        if (directed.empty())
            return ::testing::AssertionFailure() << "no triangles";
        return ::testing::AssertionSuccess();
    }

    // The case a cube has under the current field.
    static int caseOf(Effect9& e, int x, int y, int z)
    {
        // Bit c is set when corner c lies above the threshold: 255 means all eight inside, 0 all
        // outside, and only corner 0 inside gives 1.
        int cubeCase = 0;
        for (int c = 0; c < 8; ++c)
            if (e.getFieldValue(x + cubeCornerOffset[c][0], y + cubeCornerOffset[c][1], z + cubeCornerOffset[c][2]) >
                e.threshold)
                cubeCase |= 1 << c;
        return cubeCase;
    }

    // A camera 600 in front of the effect's origin, looking along +z, 0.4 x 0.3 wide at distance 1.
    void frontCamera()
    {
        // The view transform moves the world 600 units along -z, so the effect's origin sits 600
        // units ahead of the eye.
        renderer->setViewTransform(Matrix(Vector(0.0f, 0.0f, -600.0f)));
        Frustum frustum(-0.2f, -0.15f, 0.2f, 0.15f, 1.0f, 5000.0f, false);
        frustum.setUseAspect(false);
        renderer->setFrustum(frustum);
    }
};

} // namespace

// The random generator is seeded, thirty draws are recorded, then it is reseeded so init consumes
// the same sequence: ball i takes draws 3i, 3i+1 and 3i+2, and a draw of 0.5 places it at 500 on
// that axis.
TEST_F(Effect9Test, InitPlacesTenWhiteBallsFromThreeDrawsEachAndBuilds)
{
    engineSrand(1234);
    std::vector<float> draws;
    for (int i = 0; i < 30; ++i)
        draws.push_back(randomUnit());
    engineSrand(1234);
    SmartPtr<Effect9> e = makeEffect();

    ASSERT_EQ(e->balls.getSize(), 10);
    ASSERT_EQ(e->ballColors.getSize(), 10);
    for (int i = 0; i < 10; ++i) {
        const Effect9MetaBall& ball = *e->balls[i];
        EXPECT_EQ(ball.position.x, 400.0f + draws[3 * i] * 200.0f) << i;
        EXPECT_EQ(ball.position.y, 400.0f + draws[3 * i + 1] * 200.0f) << i;
        EXPECT_EQ(ball.position.z, 400.0f + draws[3 * i + 2] * 200.0f) << i;
        EXPECT_FLOAT_EQ(ball.fieldPosition.x, ball.position.x / 200.0f);
        EXPECT_EQ(ball.strength, 1.0f);
        EXPECT_EQ(ball.color.getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(e->ballColors[i].getARGB(), 0xFFFFFFFFu);
    }
    // The threshold is compared exactly, so any change in how it is computed shows up here.
    EXPECT_EQ(e->threshold, 200.0f / 21.0f);
    // 27000 cubes (30^3) against 29791 lattice points (31^3) for each per-point array.
    EXPECT_EQ(e->cubeState.getSize(), 27000);
    for (Array<int>* a : {&e->sampled, &e->edgeCacheX, &e->edgeCacheY, &e->edgeCacheZ})
        EXPECT_EQ(a->getSize(), 29791);
    EXPECT_EQ(e->fieldValue.getSize(), 29791);
    EXPECT_EQ(e->fieldColor.getSize(), 29791);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_TRUE(e->surfaceDirty);
    EXPECT_GT(e->vertexCount, 0);
    // The stamp starts at 0 and grows by each build's vertex count, so after one build the two are
    // equal.
    EXPECT_EQ(e->vertexStamp, e->vertexCount) << "the first build counts from 0";
    EXPECT_EQ(e->ballCount, 10);
    ASSERT_EQ(e->mesh->getMaterialCount(), 1);
    EXPECT_FALSE(e->mesh->getMaterial(0).twoSided);
    EXPECT_TRUE(e->environmentMap);
    ASSERT_TRUE(e->bumpMap);
    EXPECT_TRUE(e->bumpMap->isSphereMapped());
    // No message box was raised during init.
    EXPECT_TRUE(capture.boxes().empty());
}

// The colour table holds what exists: a short count writes no entry beyond it.
TEST_F(Effect9Test, AnotherCountThanTenIsFatalAndTouchesOnlyTheEntriesThere)
{
    // For each count: whether a fatal message is expected, and how many colour entries come out
    // white.
    const struct {
        int count;
        bool fatal;
        int white;
    } cases[] = {{10, false, 10}, {4, true, 4}, {0, true, 0}, {12, true, 10}, {-3, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        capture.clear();
        SmartPtr<Effect9> e = new Effect9(renderer);
        // init is not called here, so the extents are set by hand to the same 800 and 4 used
        // elsewhere before addMetaBalls uses them.
        e->latticeExtent[0] = e->latticeExtent[1] = e->latticeExtent[2] = 800.0f;
        e->fieldExtent[0] = e->fieldExtent[1] = e->fieldExtent[2] = 4.0f;
        e->addMetaBalls(c.count);
        // Negative counts clamp to zero balls.
        const int made = c.count > 0 ? c.count : 0;
        EXPECT_EQ(e->balls.getSize(), made);
        ASSERT_EQ(e->ballColors.getSize(), made);
        for (int i = 0; i < made; ++i)
            EXPECT_EQ(e->ballColors[i].getARGB(), i < c.white ? 0xFFFFFFFFu : 0u) << i;
        EXPECT_EQ(capture.boxes().size(), c.fatal ? 1u : 0u);
        if (c.fatal && !capture.boxes().empty()) {
            EXPECT_EQ(capture.boxes()[0].text, "Effect9::addMetaBalls - not ten metaballs");
        }
    }
}

TEST_F(Effect9Test, OneBallGivesAClosedOutwardSurfaceWithEachVertexMadeOnce)
{
    SmartPtr<Effect9> e = makeEffect();
    // Centres chosen at the lattice middle, at an off-grid point, near the x border and 30 units
    // from the z border.
    for (const Vector& centre : {Vector(400.0f, 400.0f, 400.0f), Vector(312.3f, 451.7f, 388.9f),
                                 Vector(90.0f, 700.0f, 400.0f), Vector(30.0f, 400.0f, 770.0f)}) {
        SCOPED_TRACE(testing::Message() << centre.x << ", " << centre.y << ", " << centre.z);
        placeBalls(*e, {centre});
        e->buildSurface();
        ASSERT_GT(e->vertexCount, 0);
        EXPECT_EQ(e->mesh->getVertexCount(), e->vertexCount);
        EXPECT_EQ(e->mesh->getNormalCount(), e->vertexCount);
        EXPECT_EQ(e->mesh->getColorCount(), e->vertexCount);
        EXPECT_TRUE(closed(*e->mesh, e->vertexCount));
        // One vertex per crossed lattice edge: vertices are shared between neighbouring cubes, not
        // made again in each.
        EXPECT_EQ(e->vertexCount, crossedEdges(*e));

        // Mesh vertices are expressed about the lattice middle, so the ball's centre in mesh space
        // is its position minus 400 on each axis.
        const Vector middle = centre - Vector(400.0f, 400.0f, 400.0f);
        // Near the lattice border vertices also take the border's colour, which is never sampled.
        const bool awayFromBorder = std::fabs(middle.x) < 250.0f && std::fabs(middle.y) < 250.0f &&
                                    std::fabs(middle.z) < 250.0f;
        for (const Triangle& t : e->mesh->triangles) {
            const Vector& a = e->mesh->vertices[t.vertices[0]];
            const Vector& b = e->mesh->vertices[t.vertices[1]];
            const Vector& c = e->mesh->vertices[t.vertices[2]];
            const Vector outward = (a + b + c) * (1.0f / 3.0f) - middle;
            // The face normal from the winding must not point back towards the ball's centre,
            // which for a single convex blob means counter-clockwise when seen from outside.
            ASSERT_GE(cross(b - a, c - a).dot(outward), 0.0f) << "triangle faces inwards";
        }
        for (int v = 0; v < e->vertexCount; ++v) {
            const Vector& n = e->mesh->normals[v];
            ASSERT_NEAR(n.length(), 1.0f, 1e-4f);
            ASSERT_GT(n.dot(e->mesh->vertices[v] - middle), 0.0f) << "normal " << v << " points inwards";
            // A white ball: from white inside to the field's share of it outside.
            const Color& c = e->mesh->colors[v];
            if (awayFromBorder) {
                // Equal channels show the colour stays grey, and above 0.3 shows it never fades
                // near black.
                ASSERT_TRUE(c.r == c.g && c.g == c.b && c.r > 0.3f && c.r <= 1.0f && c.a == 1.0f) << c.r;
            }
        }
    }
}

TEST_F(Effect9Test, ASecondBuildAfterAMoveMatchesAFreshEffect)
{
    const std::vector<Vector> before = {Vector(300.0f, 420.0f, 380.0f), Vector(500.0f, 410.0f, 420.0f)};
    const std::vector<Vector> after = {Vector(330.0f, 400.0f, 390.0f), Vector(470.0f, 415.0f, 430.0f)};
    const std::vector<Color> colors = {Color(1.0f, 0.2f, 0.1f, 1.0f), Color(0.1f, 0.3f, 1.0f, 1.0f)};
    SmartPtr<Effect9> fresh = makeEffect();
    // The fresh effect builds the final layout once; the loop below must reach the same surface
    // through an earlier build.
    placeBalls(*fresh, after, colors);
    fresh->buildSurface();
    const Surface expected = surfaceOf(*fresh->mesh);
    ASSERT_TRUE(closed(*fresh->mesh, fresh->vertexCount));

    // Also with the stamp just below the int range: the caches start over, nothing stale passes.
    for (const bool nearTheEnd : {false, true}) {
        SCOPED_TRACE(nearTheEnd);
        SmartPtr<Effect9> e = makeEffect();
        if (nearTheEnd)
            e->vertexStamp = std::numeric_limits<std::int32_t>::max() - 5;
        placeBalls(*e, before, colors);
        e->buildSurface();
        placeBalls(*e, after, colors);
        e->buildSurface();
        const Surface got = surfaceOf(*e->mesh);
        EXPECT_EQ(got.vertices, expected.vertices);
        EXPECT_EQ(got.normals, expected.normals);
        EXPECT_EQ(got.colors, expected.colors);
        EXPECT_EQ(got.triangles, expected.triangles);
        // The stamp is expected to stay at or above the vertex count, including after it starts
        // over near the top of the range.
        EXPECT_GE(e->vertexStamp, e->vertexCount);
        e->buildSurface();
        // Rebuilding with nothing moved must not change a single value.
        EXPECT_TRUE(surfaceOf(*e->mesh) == expected) << "a third build without a move";
    }
}

// Blob B lies inside blob A: its walk down ends on a cube A's sweep already did, and adds no
// triangle twice.
TEST_F(Effect9Test, ABallWhoseStartCubeWasAlreadySweptAddsNothing)
{
    SmartPtr<Effect9> e = makeEffect();
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f)});
    e->buildSurface();
    const int alone = e->vertexCount;

    // Two balls at one spot add their fields, so the threshold is met farther out and the blob
    // needs more vertices.
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f), Vector(400.0f, 400.0f, 400.0f)});
    e->buildSurface();
    EXPECT_TRUE(closed(*e->mesh, e->vertexCount));
    EXPECT_EQ(e->vertexCount, crossedEdges(*e));
    EXPECT_GT(e->vertexCount, alone) << "two balls make a bigger blob";

    // A second ball inside the blob, above the first in z.
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f), Vector(410.0f, 405.0f, 440.0f)});
    e->buildSurface();
    EXPECT_TRUE(closed(*e->mesh, e->vertexCount));
    EXPECT_EQ(e->vertexCount, crossedEdges(*e));
}

TEST_F(Effect9Test, AStartCubeFullyInsideWalksDownToTheSurface)
{
    SmartPtr<Effect9> e = makeEffect();
    // At 800 units over 30 cells each cell is about 26.7 wide, so 410 / 26.7 = 15.4 puts the start
    // in cube 15 on each axis.
    placeBalls(*e, {Vector(410.0f, 410.0f, 410.0f)});
    e->buildSurface();
    // Start cube (15, 15, 15); the walk went down in z through the blob to the surface.
    ASSERT_EQ(caseOf(*e, 15, 15, 15), 255);
    int z = 15;
    // Every fully inside cube on the way down, case 255, was marked done by the walk.
    while (caseOf(*e, 15, 15, z) == 255) {
        EXPECT_EQ(e->cubeState[e->cubeIndex(15, 15, z)], Effect9::CUBE_DONE) << z;
        --z;
    }
    EXPECT_LT(z, 15);
    // The first cube that is not fully inside is where the walk stopped, and it too must be marked
    // done.
    EXPECT_EQ(e->cubeState[e->cubeIndex(15, 15, z)], Effect9::CUBE_DONE) << "the surface cube below";
    EXPECT_TRUE(closed(*e->mesh, e->vertexCount));
}

TEST_F(Effect9Test, AValueEqualToTheThresholdCountsAsOutside)
{
    SmartPtr<Effect9> e = makeEffect();
    // The smallest float above the threshold, so the two cases differ by one unit in the last
    // place.
    const float justAbove = std::nextafter(e->threshold, 100.0f);
    const struct {
        float corner0;
        int expectedCase;
        int triangles;
    } cases[] = {{e->threshold, 0, 0}, {justAbove, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner0);
        // All eight corners of cube (10,10,10) are marked sampled and set to 0, so corner 0 alone
        // decides the cube's case.
        for (int k = 10; k <= 11; ++k)
            for (int j = 10; j <= 11; ++j)
                for (int i = 10; i <= 11; ++i) {
                    const int p = e->latticeIndex(i, j, k);
                    e->sampled[p] = 1;
                    e->fieldValue[p] = 0.0f;
                }
        e->fieldValue[e->latticeIndex(10, 10, 10)] = c.corner0;
        const int trianglesBefore = e->mesh->getTriangleCount();
        // A corner equal to the threshold gives case 0 and no triangle; one step above gives case
        // 1 and one triangle.
        EXPECT_EQ(e->polygoniseCube(10, 10, 10), c.expectedCase);
        EXPECT_EQ(e->mesh->getTriangleCount() - trianglesBefore, c.triangles);
    }
}

TEST_F(Effect9Test, TheLowerNumberedBallHasTheLastWordInTheLatticeColor)
{
    SmartPtr<Effect9> e = makeEffect();
    const Color red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    for (const auto& order : {std::vector<Color>{red, blue}, std::vector<Color>{blue, red}}) {
        // Both balls sit at one spot, so neither is nearer and only their order can decide the
        // colour there.
        placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f), Vector(400.0f, 400.0f, 400.0f)}, order);
        e->sampleField(15, 15, 15);
        // Whichever order is used, the first ball's colour is what the lattice point ends up with.
        EXPECT_EQ(e->fieldColor[e->latticeIndex(15, 15, 15)].getARGB(), order[0].getARGB());
    }
    // Far from both (a value below the threshold) the colour is a weighted blend, alpha 1.
    e->sampleField(15, 15, 18);
    const Color& c = e->fieldColor[e->latticeIndex(15, 15, 18)];
    EXPECT_GT(c.b, 0.0f);
    EXPECT_LT(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(Effect9Test, TheNormalOnABallCentreStaysFinite)
{
    SmartPtr<Effect9> e = makeEffect();
    // Two balls 100 apart on x, with the normal probed exactly on each centre, where the distance
    // to that ball is zero.
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f), Vector(500.0f, 400.0f, 400.0f)});
    for (const Vector& q : {Vector(400.0f, 400.0f, 400.0f), Vector(500.0f, 400.0f, 400.0f)}) {
        const Vector n = e->fieldNormal(q);
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
    }
    // Between the two the pull of the nearer ball wins: outward, away from it.
    EXPECT_GT(e->fieldNormal(Vector(430.0f, 400.0f, 400.0f)).x, 0.99f);
}

TEST_F(Effect9Test, BallsAndLightFollowTheirPaths)
{
    const float extent[3] = {800.0f, 800.0f, 800.0f};
    // Reference in double precision.
    auto reference = [](int i, double a) {
        // The path is checked against a double-precision rewrite of the formula with a tolerance
        // of 0.2 units.
        const double x = std::sin((std::sin(1.2 * i + a) + 2.0 * (2.3 * a + i + 5431.1235) / 10.0) / 1.2);
        const double y = std::sin((std::cos(2.0 * (3.4 * i + a) / 3.0) + 3.0 * (1.2 * a + i + 1234.4321) / 10.0) / 1.2);
        const double z = std::cos((std::cos(4.0 * (2.4 * i + a) / 3.0) + (3.4 * a + i + 5678.6787) / 10.0) / 1.2);
        return Vector(float(400.0 + 800.0 / 2.7 * x), float(400.0 + 800.0 / 2.7 * y), float(400.0 + 800.0 / 2.7 * z));
    };
    for (int i : {0, 3, 9})
        for (float a : {0.0f, 1.5f, 37.25f}) {
            const Vector p = Effect9::ballPosition(i, a, extent);
            const Vector q = reference(i, a);
            EXPECT_NEAR(p.x, q.x, 0.2f) << i << " " << a;
            EXPECT_NEAR(p.y, q.y, 0.2f) << i << " " << a;
            EXPECT_NEAR(p.z, q.z, 0.2f) << i << " " << a;
        }
    // Each coordinate is 400 + (800 / 2.7) * a sine or cosine, so it stays within 400 +/- 296.3,
    // that is 103.7 to 696.3.
    for (int i = 0; i < 10; ++i)
        for (float a = 0.0f; a < 600.0f; a += 7.3f) {
            const Vector p = Effect9::ballPosition(i, a, extent);
            for (float v : {p.x, p.y, p.z})
                ASSERT_TRUE(v >= 103.7f && v <= 696.3f) << i << " " << a << ": " << v;
        }

    // (0, 0, 100) turned about x by -77/89 t, then about y by -99/77 t.
    for (float t : {0.0f, 1.0f, 4.5f}) {
        // Angles used by the expected rotation; at t = 0 both are zero and the light sits at (0,
        // 0, 100).
        const double ax = -t * 77.0 / 89.0, ay = -t * 99.0 / 77.0;
        const Vector l = Effect9::lightPosition(t);
        EXPECT_NEAR(l.x, 100.0 * std::cos(ax) * std::sin(ay), 1e-3) << t;
        EXPECT_NEAR(l.y, -100.0 * std::sin(ax), 1e-3) << t;
        EXPECT_NEAR(l.z, 100.0 * std::cos(ax) * std::cos(ay), 1e-3) << t;
    }
}

TEST_F(Effect9Test, UpdateMovesWhileRunningAndFreezesWhenStopped)
{
    SmartPtr<Effect9> e = makeEffect();
    e->surfaceDirty = false;
    // A non-identity translation, so the check below shows update resets the transform.
    e->transform.setTranslation(5.0f, 5.0f, 5.0f);
    e->update(0.5);
    EXPECT_EQ(e->time, 0.5);
    EXPECT_TRUE(e->surfaceDirty);
    EXPECT_TRUE(e->transform.equals(Matrix()));
    const Vector l = Effect9::lightPosition(0.5f);
    EXPECT_EQ(e->light.x, l.x);
    EXPECT_EQ(e->light.z, l.z);
    for (int i = 0; i < 10; ++i) {
        const Vector p = Effect9::ballPosition(i, 0.5f, e->latticeExtent);
        EXPECT_EQ(e->balls[i]->position.x, p.x);
        EXPECT_EQ(e->balls[i]->position.z, p.z);
        // Ball positions use the lattice extent, so fieldPosition is again the position divided by
        // 200.
        EXPECT_FLOAT_EQ(e->balls[i]->fieldPosition.y, p.y / 200.0f);
    }

    // When stopped, update keeps time, ball positions and the dirty flag as they were.
    e->setRunning(false);
    e->surfaceDirty = false;
    const Vector kept = e->balls[0]->position;
    e->update(1.0);
    EXPECT_EQ(e->time, 0.5);
    EXPECT_FALSE(e->surfaceDirty);
    EXPECT_EQ(e->balls[0]->position.x, kept.x);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false})) << "stopped, it draws nothing";
    e->setRunning(true);
    // A negative step moves time back: 0.5 - 0.25 = 0.25.
    e->update(-0.25);
    EXPECT_EQ(e->time, 0.25);
}

TEST_F(Effect9Test, RendersInItsPassesRebuildingOncePerUpdate)
{
    SmartPtr<Effect9> e = makeEffect();
    e->update(0.1);
    // Pass 32 neither draws nor rebuilds.
    renderer->beginScene();
    int from = spy->mark();
    // The shadow pass neither draws nor clears the dirty flag.
    e->render(nullptr, PASS_SHADOW);
    EXPECT_FALSE(spy->anything(from));
    EXPECT_TRUE(e->surfaceDirty);
    renderer->endScene();

    const std::int32_t stamp = e->vertexStamp;
    renderer->beginScene();
    from = spy->mark();
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_LAYER, PASS_WATER, PASS_MIRROR})
        e->render(nullptr, pass);
    renderer->endScene();
    // The stamp grew by one build's vertex count across five passes, so only the first pass
    // rebuilt.
    EXPECT_EQ(e->vertexStamp, stamp + e->vertexCount) << "one build for five renders";
    EXPECT_FALSE(e->surfaceDirty);
    ASSERT_NE(e->mesh->getMeshDisplay(), nullptr);
    // Two triangle draws per pass for each display buffer, over five passes.
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 5 * 2 * e->mesh->getMeshDisplay()->buffers.getSize());

    // passGating takes the set of passes expected to draw.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_MIRROR |
                                                                  PASS_LAYER}));
    EXPECT_EQ(e->vertexStamp, stamp + e->vertexCount) << "no update, no build";
    EXPECT_TRUE(effectChecks::restored(renderer));
}

TEST_F(Effect9Test, TheSecondDrawMultipliesOntoTheFirstAndTheStatesComeBack)
{
    SmartPtr<Effect9> e = makeEffect();
    // Names for the two textures, so the recorded requests read as the expected strings below.
    spy->name(e->environmentMap.get(), "environment");
    spy->name(e->bumpMap.get(), "bump");
    e->update(0.1);
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    renderer->endScene();

    std::vector<std::string> seen =
        spy->sequence(from, -1, {RendererRequest::RENDER_STATE, RendererRequest::DEFER_MODE,
                                 RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES});
    const std::vector<std::string> expected = {"renderState LIGHTING=0",
                                               "setTexture 0 environment",
                                               "draw",
                                               "renderState ALPHABLENDENABLE=1",
                                               "renderState SRCBLEND=8",
                                               "renderState DESTBLEND=2",
                                               "renderState ZWRITEENABLE=0",
                                               "deferMode 0",
                                               "setTexture 0 bump",
                                               "draw",
                                               "renderState BLENDOP=1",
                                               "renderState ZWRITEENABLE=1",
                                               "renderState ALPHABLENDENABLE=0",
                                               "deferMode 1"};
    // In this order, with the mesh draws' own culling requests in between.
    size_t at = 0;
    // Matches the expected calls in order by prefix, skipping any calls in between, so the culling
    // requests made by mesh draws do not break the match.
    for (const std::string& call : seen)
        if (at < expected.size() && call.rfind(expected[at], 0) == 0)
            ++at;
    std::string text;
    for (const std::string& call : seen)
        text += "\n  " + call;
    // The full sequence is printed so a missing call can be seen in context.
    EXPECT_EQ(at, expected.size()) << "missing " << (at < expected.size() ? expected[at] : "") << " in" << text;
    // The second draw went out at once, not deferred.
    const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
    ASSERT_FALSE(draws.empty());
    // The last draw, the blended second one, must not be deferred.
    EXPECT_FALSE(draws.back().deferred);
    EXPECT_TRUE(effectChecks::restored(renderer));
    // No lighting state is left pending once the frame ends.
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
}

TEST_F(Effect9Test, TheGlowPassReversesTheBumpLight)
{
    // From the light to the object's origin, in the camera's frame.
    const struct {
        Matrix camera;
        Vector light;
        Vector expected;
    } cases[] = {
        {Matrix(), Vector(0.0f, 0.0f, 100.0f), Vector(0.0f, 0.0f, -1.0f)},
        {Matrix(Vector(0.0f, 0.0f, -500.0f)), Vector(0.0f, 100.0f, 0.0f), Vector(0.0f, -1.0f, 0.0f)},
        {Matrix(Vector(0.0f, 0.0f, 300.0f)), Vector(100.0f, 0.0f, 0.0f), Vector(-1.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
        for (int pass : {PASS_FRAME, PASS_GLOW}) {
            const Vector d = Effect9::lightDirection(c.camera, c.light, Matrix(), pass);
            // The glow pass is expected to give the exact opposite of the frame pass.
            const float sign = pass == PASS_GLOW ? -1.0f : 1.0f;
            EXPECT_NEAR(d.x, sign * c.expected.x, 1e-5f);
            EXPECT_NEAR(d.y, sign * c.expected.y, 1e-5f);
            EXPECT_NEAR(d.z, sign * c.expected.z, 1e-5f);
        }

    SmartPtr<Effect9> e = makeEffect();
    e->update(0.7);
    auto factorIn = [&](int pass) {
        renderer->beginScene();
        const int from = spy->mark();
        e->render(nullptr, pass);
        renderer->endScene();
        // Keeps the last texture factor set during that render; 0 if none was set.
        uint32_t factor = 0;
        for (const auto& [state, value] : spy->renderStates(from))
            if (state == RS_TEXTUREFACTOR)
                factor = value;
        return std::make_pair(e->bumpMap->getLightDirection(), factor);
    };
    const auto [frameDirection, frameFactor] = factorIn(PASS_FRAME);
    const auto [glowDirection, glowFactor] = factorIn(PASS_GLOW);
    EXPECT_NEAR(frameDirection.x, -glowDirection.x, 1e-6f);
    EXPECT_NEAR(frameDirection.y, -glowDirection.y, 1e-6f);
    EXPECT_NEAR(frameDirection.z, -glowDirection.z, 1e-6f);
    const Vector fromLight = Vector(0.0f, 0.0f, 0.0f) - e->light;
    // In the frame pass the bump map's light direction points from the light towards the object's
    // origin.
    EXPECT_NEAR(frameDirection.dot(fromLight.getNormalized()), 1.0f, 1e-5f);
    // Each channel of the factor is mirrored about the middle.
    for (int shift : {0, 8, 16}) {
        const int a = int((frameFactor >> shift) & 255), b = int((glowFactor >> shift) & 255);
        // Channels from the two passes add up to 255, with 2 allowed for rounding: 200 in one pass
        // gives about 55 in the other.
        EXPECT_NEAR(a + b, 255, 2) << shift;
    }
}

// A build without a vertex has nothing to show: no display is made, nothing drawn, no error.
TEST_F(Effect9Test, AnEmptySurfaceStopsDrawing)
{
    SmartPtr<Effect9> e = makeEffect();
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f)});
    // Zero strength means no point is ever above the threshold, so the build finds no surface.
    e->balls[0]->strength = 0.0f;
    e->surfaceDirty = true;
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    // The first render rebuilt and found no vertices.
    EXPECT_EQ(e->vertexCount, 0);
    e->update(0.1);
    e->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_TRUE(capture.boxes().empty());
    // The dirty flag set by update is not cleared, since the empty surface made no new build.
    EXPECT_TRUE(e->surfaceDirty) << "no rebuild after the empty one";
}

// A red wall through the ball's centre over the left half: the ball's near half, facing the
// camera with its outward winding, lies in front of it; the far half would lie behind it.
TEST_F(Effect9Test, OneBallInFrontOfTheCameraCoversADisc)
{
    SmartPtr<Effect9> e = makeEffect();
    placeBalls(*e, {Vector(400.0f, 400.0f, 400.0f)});
    e->surfaceDirty = true;
    // A red quad in the plane z = 0, which runs through the ball's centre in mesh space, covering
    // x from -1000 to 0.
    SmartPtr<VertexBuffer> wall = makeQuad(-1000.0f, -1000.0f, 0.0f, 1000.0f, 0.0f, 0xFFFF0000u);
    SmartPtr<IndexBuffer> indices = quadIndices();

    // Blue background: the right half is expected to keep it.
    startFrame(0xFF0000FFu);
    frontCamera();
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    renderer->setTexture(0, nullptr);
    renderer->drawIndexedTriangles(wall, indices, 0, -1);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();

    // The ball's radius: where 1 / d^2 (field units) meets the threshold, 800 / 4 per unit.
    const float radius = 200.0f * std::sqrt(1.0f / e->threshold);
    // The view is 0.4 wide at distance 1, so 240 units wide at 600.
    const float pixelsPerUnit = float(width) / (0.4f * 600.0f);
    // The ring between 0.8 and 1.3 radii is left unchecked, since edge pixels blend ball and
    // background.
    const float inner = 0.8f * radius * pixelsPerUnit, outer = 1.3f * radius * pixelsPerUnit;
    const float cx = width / 2.0f, cy = height / 2.0f;
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixel(picture, x, y);
            const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < inner) {
                ++inside;
                ASSERT_TRUE(std::abs(r - g) < 40 && std::abs(r - b) < 40)
                    << "grey ball at " << x << ", " << y << ": " << std::hex << p;
            } else if (d > outer) {
                // Outside the ring the left half shows the red wall and the right half the blue
                // background.
                ASSERT_TRUE(x + 0.5f < cx ? (r > 200 && g < 40 && b < 40) : (b > 200 && r < 40 && g < 40))
                    << "background at " << x << ", " << y << ": " << std::hex << p;
            }
        }
    // At least 100 pixels were checked inside the disc, so the grey test covers a real area.
    EXPECT_GT(inside, 100);
}
