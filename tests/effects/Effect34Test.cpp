/*
 * Tests an effect that keeps a set of textured cubes in a single mesh. setup appends a cube,
 * setCube moves an existing one, and the mesh display is built or its positions refilled lazily at
 * the next render, tracked by displayDirty and positionsDirty. The fixture saves a 64 by 64
 * picture of four coloured quadrants, and makeSet initialises the effect with it and starts it
 * running. The tests cover the empty mesh left by init, cube corners, normals, winding and texture
 * coordinates, when vertex buffers are made or uploaded, ignored out-of-range indices, pass gating
 * and render states, and the pixels of rendered frames, including back-face culling.
 */
#include "effects/Effect34.h"
#include "effects/common/MeshBox.h"
#include "platform/gfx/Device.h"
#include "tests/support/EffectFixture.h"

#include <string>
#include <vector>

namespace {

using States = std::vector<std::pair<int, uint32_t>>;

// Quadrant colours of the test picture: top left, top right, bottom left, bottom right.
constexpr uint32_t kQuadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

class Effect34Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        Image picture;
        picture.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.getPixels()[y * 64 + x] = kQuadrants[(y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0)];
        // JPEG storage is lossy, so the colours read back only close to kQuadrants; later pixel
        // checks allow a tolerance for this.
        picture.saveJPG((dir.path() + "quadrants").c_str(), 95);
    }
    SmartPtr<Effect34> makeSet()
    {
        SmartPtr<Effect34> set = new Effect34(renderer);
        set->init("quadrants");
        // Running is set explicitly rather than relying on the constructor's default.
        set->setRunning(true);
        return set;
    }
    void draw(Effect34& set, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        set.render(nullptr, pass);
        renderer->endScene();
    }
    // Renders one frame pass into the fixture's frame and returns its pixels.
    std::vector<uint32_t> picture(Effect34& set)
    {
        startFrame();
        set.render(nullptr, PASS_FRAME);
        return endFrame();
    }
    // Counts vertex buffer creations during one draw; 0 means the existing display was reused.
    int vertexBuffersMadeBy(Effect34& set)
    {
        const int from = spy->mark();
        draw(set);
        int made = 0;
        for (const RendererSpy::Call& c : spy->find(RendererRequest::CREATE, from))
            made += c.index == RendererRequest::VERTEX_BUFFER;
        return made;
    }
    static void expectVector(const Vector& v, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
    }
};

} // namespace

TEST_F(Effect34Test, InitMakesAnEmptyOneSidedSetNamingItsPicture)
{
    SmartPtr<Effect34> set = new Effect34(renderer);
    // The constructor starts with the identity transform.
    EXPECT_TRUE(set->transform.equals(Matrix()));
    set->time = 2.0;
    set->init("quadrants");
    EXPECT_EQ(set->time, 0.0);
    ASSERT_TRUE(set->texture && set->mesh);
    Mesh& mesh = *set->mesh;
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
    ASSERT_EQ(mesh.getMaterial(0).textureNames.getSize(), 1);
    // The single material names the saved picture and stays one-sided; the mesh colour is grey at
    // half brightness.
    EXPECT_TRUE(mesh.getMaterial(0).textureNames[0] == "quadrants");
    EXPECT_EQ(mesh.getTextureSetCount(), 1);
    ASSERT_EQ(mesh.getColorCount(), 1);
    EXPECT_EQ(mesh.colors[0].getARGB(), Color(0.5f, 0.5f, 0.5f, 1.0f).getARGB());
    EXPECT_EQ(set->getCubeCount(), 0);
    EXPECT_FALSE(set->displayDirty);
    // With no cubes yet, nothing is marked for rebuild or refill.
    EXPECT_FALSE(set->positionsDirty);
}

TEST_F(Effect34Test, SetupNumbersTheCornersAndMapsThePictureOnEveryFace)
{
    SmartPtr<Effect34> set = makeSet();
    // Corners lie at centre ± size: cube (1, 2, 3) with size 5 spans x -4..6, y -3..7 and z -2..8.
    set->setup(Vector(1.0f, 2.0f, 3.0f), 5.0f);
    set->setup(Vector(-10.0f, 0.0f, 0.0f), 2.0f);
    Mesh& mesh = *set->mesh;
    ASSERT_EQ(set->getCubeCount(), 2);
    // Each cube adds 12 triangles, 8 vertices and 4 texture vertices.
    EXPECT_EQ(mesh.getTriangleCount(), 24);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 8);
    EXPECT_TRUE(set->displayDirty);
    // Corner 0 is (-, +, -), corner 3 is (+, -, -) and corner 7 is (+, -, +) relative to the
    // centre.
    expectVector(mesh.vertices[0], -4.0f, 7.0f, -2.0f);
    expectVector(mesh.vertices[3], 6.0f, -3.0f, -2.0f);
    expectVector(mesh.vertices[7], 6.0f, -3.0f, 8.0f);
    expectVector(mesh.vertices[8 + 0], -12.0f, 2.0f, -2.0f);
    expectVector(mesh.vertices[8 + 7], -8.0f, -2.0f, 2.0f);
    const float d = 0.57735026f;
    // Vertex 11, corner 3 of the second cube, has a normal along its corner direction scaled to
    // unit length, 1/√3 ≈ 0.57735 per axis.
    expectVector(mesh.normals[8 + 3], d, -d, -d);

    // Every triangle lies on its face and turns its front outwards (clockwise seen from
    // outside); the first triangle of a face takes picture corners (0, 0), (1, 0), (1, 1).
    const TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    const TextureTriangleSet& uvTriangles = *mesh.getTextureTriangleSet(0);
    // Even triangles of a face take one half of the picture's square and odd triangles take the
    // other half.
    const float expectedUv[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}};
    for (int cube = 0; cube < 2; ++cube) {
        const Vector centre = cube == 0 ? Vector(1.0f, 2.0f, 3.0f) : Vector(-10.0f, 0.0f, 0.0f);
        for (int t = 0; t < 12; ++t) {
            SCOPED_TRACE(cube * 12 + t);
            const Triangle& tri = mesh.triangles[cube * 12 + t];
            const Vector a = mesh.vertices[tri.vertices[0]], b = mesh.vertices[tri.vertices[1]],
                         c = mesh.vertices[tri.vertices[2]];
            for (int k = 0; k < 3; ++k) {
                // A triangle only uses its own cube's 8 vertices, normal indices equal vertex
                // indices, and all use colour 0.
                EXPECT_GE(tri.vertices[k], cube * 8);
                EXPECT_LT(tri.vertices[k], cube * 8 + 8);
                EXPECT_EQ(tri.normals[k], tri.vertices[k]);
                EXPECT_EQ(tri.colors[k], 0);
            }
            Vector front;
            front.cross(b - a, c - a);
            const Vector middle = (a + b + c) * (1.0f / 3.0f) - centre;
            // A positive dot product of the edge cross product with the offset from the centre
            // shows that the winding faces outwards.
            EXPECT_GT(front.dot(middle), 0.0f);
            const TextureTriangle& tt = uvTriangles.triangles[cube * 12 + t];
            for (int k = 0; k < 3; ++k) {
                // Texture indices start at the cube's own block of four.
                EXPECT_GE(tt.indices[k], cube * 4);
                const TextureVertex& v = uv.vertices[tt.indices[k]];
                EXPECT_EQ(v.coords[0], expectedUv[t % 2][k][0]);
                EXPECT_EQ(v.coords[1], expectedUv[t % 2][k][1]);
            }
        }
    }
}

TEST_F(Effect34Test, TheDisplayIsBuiltAtTheFirstRenderAfterASetupAndRebuiltAfterALaterOne)
{
    SmartPtr<Effect34> set = makeSet();
    set->setup(Vector(0.0f, 0.0f, 50.0f), 0.25f);
    // setup only marks the display dirty; nothing is built until a render.
    EXPECT_EQ(set->mesh->getMeshDisplay(), nullptr);
    // The first render creates the vertex buffers and clears displayDirty.
    EXPECT_GT(vertexBuffersMadeBy(*set), 0);
    EXPECT_NE(set->mesh->getMeshDisplay(), nullptr);
    EXPECT_FALSE(set->displayDirty);
    // A second render with nothing changed creates no buffers.
    EXPECT_EQ(vertexBuffersMadeBy(*set), 0);
    set->setup(Vector(0.5f, 0.0f, 50.0f), 0.1f);
    // A later setup marks the display dirty again, so the next render rebuilds it once.
    EXPECT_GT(vertexBuffersMadeBy(*set), 0);
    EXPECT_EQ(vertexBuffersMadeBy(*set), 0);
}

// Moves refill the positions once at the next render; the picture follows the last move.
TEST_F(Effect34Test, SetCubeMovesOnlyPositionsAndTwoCallsGiveOneRefill)
{
    SmartPtr<Effect34> set = makeSet();
    set->setup(Vector(0.0f, 0.0f, 50.0f), 0.25f);
    // The normal and triangle are kept to show that setCube changes positions only.
    const Vector normal = set->mesh->normals[5];
    const Triangle triangle = set->mesh->triangles[4];
    // Before the first render: built, then refilled, in the same render.
    set->setCube(0, Vector(-0.25f, 0.0f, 50.0f), 0.2f);
    const pixels::Rect left = pixels::fromFractions(0.1f, 0.4f, 0.2f, 0.6f, width, height);
    const pixels::Rect right = pixels::fromFractions(0.6f, 0.4f, 0.7f, 0.6f, width, height);
    std::vector<uint32_t> shot = picture(*set);
    // After the move to x = -0.25 the left region is lit and the right region stays black.
    EXPECT_GT(pixels::brightest(shot, width, left), 60);
    EXPECT_EQ(pixels::brightest(shot, width, right), 0);
    EXPECT_FALSE(set->displayDirty);
    EXPECT_FALSE(set->positionsDirty);

    set->setCube(0, Vector(0.0f, 0.5f, 50.0f), 0.1f);
    set->setCube(0, Vector(0.3f, 0.0f, 50.0f), 0.2f);
    EXPECT_TRUE(set->positionsDirty);
    // Only the last move counts: vertex 0 is (0.3 - 0.2, 0 + 0.2, 50 - 0.2) = (0.1, 0.2, 49.8).
    expectVector(set->mesh->vertices[0], 0.1f, 0.2f, 49.8f);
    expectVector(set->mesh->normals[5], normal.x, normal.y, normal.z);
    EXPECT_EQ(set->mesh->triangles[4].vertices[1], triangle.vertices[1]);
    const uint64_t before = RendererTestAccess::device(renderer)->stats().bufferBytes;
    shot = picture(*set);
    // The bytes uploaded during this render measure the position refill.
    const uint64_t uploaded = RendererTestAccess::device(renderer)->stats().bufferBytes - before;
    EXPECT_FALSE(set->positionsDirty);
    EXPECT_EQ(pixels::brightest(shot, width, left), 0);
    EXPECT_GT(pixels::brightest(shot, width, right), 60);
    // The vertex buffers, once, and nothing is rebuilt.
    EXPECT_GT(uploaded, 0u);
    const uint64_t again = RendererTestAccess::device(renderer)->stats().bufferBytes;
    picture(*set);
    // A render with nothing dirty uploads no buffer data.
    EXPECT_EQ(RendererTestAccess::device(renderer)->stats().bufferBytes, again);
}

// Indices outside the cubes that setup made are ignored: nothing is written past the arrays.
TEST_F(Effect34Test, SetCubeOutsideTheCubesIsIgnored)
{
    SmartPtr<Effect34> set = makeSet();
    // Before any setup there is no cube 0, so nothing is marked.
    set->setCube(0, Vector(1.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_FALSE(set->positionsDirty);
    for (int i = 0; i < 3; ++i)
        set->setup(Vector(float(i), 0.0f, 0.0f), 1.0f);
    draw(*set);
    // Indices 3 and 4 lie just past the three cubes; the rest are far outside or negative.
    for (int index : {3, 4, 1000, -1, -1000000}) {
        SCOPED_TRACE(index);
        set->setCube(index, Vector(9.0f, 9.0f, 9.0f), 4.0f);
        EXPECT_FALSE(set->positionsDirty);
        EXPECT_EQ(set->mesh->getVertexCount(), 24);
        for (int v = 0; v < 24; ++v)
            ASSERT_NE(set->mesh->vertices[v].x, 5.0f);
    }
    set->setCube(2, Vector(9.0f, 9.0f, 9.0f), 4.0f);
    EXPECT_TRUE(set->positionsDirty);
    // Cube 2 owns vertices 16..23; vertex 16 becomes (9 - 4, 9 + 4, 9 - 4) = (5, 13, 5).
    expectVector(set->mesh->vertices[16], 5.0f, 13.0f, 5.0f);
}

TEST_F(Effect34Test, DrawsInTheFrameGlowAndLayerPassesAndSetsNoStateOfItsOwn)
{
    SmartPtr<Effect34> set = makeSet();
    set->setup(Vector(0.0f, 0.0f, 0.0f), 1.0f);
    spy->name(set->texture.get(), "picture");
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *set, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    // Any pass with the glow bit draws.
    Matrix placed(Vector(1.0f, 2.0f, 3.0f));
    // setTransform's matrix is expected back unchanged as the object transform of each draw.
    set->setTransform(placed);
    for (int pass : {PASS_GLOW | PASS_MIRROR, PASS_GLOW | PASS_SHADOW}) {
        SCOPED_TRACE(pass);
        const int from = spy->mark();
        draw(*set, pass);
        // The whole set is one mesh, so each pass makes a single triangle draw.
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
        std::vector<std::string> bound = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE});
        ASSERT_FALSE(bound.empty());
        EXPECT_EQ(bound[0], "setTexture 0 picture");
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        ASSERT_EQ(worlds.size(), 1u);
        EXPECT_TRUE(worlds[0].matrix.equals(placed));
        // Only the mesh draw's cull mode from the one-sided material.
        for (const auto& state : spy->renderStates(from))
            EXPECT_EQ(state, (std::pair<int, uint32_t>{RS_CULLMODE, CULL_CCW}));
    }
    set->setRunning(false);
    // Once stopped, no pass draws.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *set, {0, false}));
}

TEST_F(Effect34Test, DrawnWithoutCubesItReportsTheMissingDisplay)
{
    SmartPtr<Effect34> set = makeSet();
    // No setup means no display was ever built, and rendering reports this.
    draw(*set);
    EXPECT_TRUE(capture.contains("Mesh::renderMeshDisplay - meshDisplay not created"));
}

// Seen face-on, the face towards the camera shows the whole picture upright, at half
// brightness (the set's grey colour times the picture).
TEST_F(Effect34Test, ACubeSeenFaceOnShowsItsPicture)
{
    SmartPtr<Effect34> set = makeSet();
    // At z = 50 with half size 0.25, the front face fills the middle half of the frame, 0.25..0.75
    // on both axes.
    set->setup(Vector(0.0f, 0.0f, 50.0f), 0.25f);
    const std::vector<uint32_t> shot = picture(*set);
    // m is a margin that keeps the sample rectangles clear of quadrant borders and face edges.
    const float lo = 0.25f, mid = 0.5f, hi = 0.75f, m = 0.04f;
    const pixels::Rect quads[4] = {
        pixels::fromFractions(lo + m, lo + m, mid - m, mid - m, width, height),
        pixels::fromFractions(mid + m, lo + m, hi - m, mid - m, width, height),
        pixels::fromFractions(lo + m, mid + m, mid - m, hi - m, width, height),
        pixels::fromFractions(mid + m, mid + m, hi - m, hi - m, width, height),
    };
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const uint32_t c = kQuadrants[q];
        // Each channel is expected at half the quadrant's value, within 10.
        EXPECT_TRUE(pixels::meanNear(shot, width, quads[q], ((c >> 16) & 255) * 0.5, ((c >> 8) & 255) * 0.5,
                                     (c & 255) * 0.5, 10.0));
    }
    // Everything outside the face, plus a two-pixel border, must be black.
    EXPECT_TRUE(pixels::darkOutside(shot, width, height, pixels::fromFractions(lo, lo, hi, hi, width, height).grown(2), 0));
}

// From inside a cube (its front face cut off by the near plane) only back faces remain: they
// are culled.
TEST_F(Effect34Test, BackFacesAreCulled)
{
    SmartPtr<Effect34> set = makeSet();
    // The cube spans z -0.15..0.35, so its near face lies behind the near plane and only
    // inward-facing back faces are left.
    set->setup(Vector(0.0f, 0.0f, 0.1f), 0.25f);
    const std::vector<uint32_t> shot = picture(*set);
    EXPECT_EQ(pixels::brightest(shot, width, pixels::Rect{0, 0, width, height}), 0);
    // The same back face drawn two-sided shows.
    set->mesh->getMaterial(0).twoSided = true;
    // displayDirty is set so the next render rebuilds the display with the changed material.
    set->displayDirty = true;
    EXPECT_GT(pixels::brightest(picture(*set), width, pixels::fromFractions(0.3f, 0.3f, 0.7f, 0.7f, width, height)), 60);
}
