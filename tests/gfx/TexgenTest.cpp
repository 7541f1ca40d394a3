/*
 * Checks how the graphics device generates and samples texture coordinates: sphere maps and cube
 * maps from camera-space normals, projective coordinates from camera-space position, depth-texture
 * comparison, texture matrices on two- and one-component coordinates, and address modes. The
 * fixture makes stage 0 output the sampled texel unchanged. Most tests draw one screen-covering
 * primitive with constant coordinates and compare the read-back pixel at (32, 24) with the texel
 * expected. texelGrid writes each texel's column and row into its colour, so a coordinate that
 * lands on the wrong texel shows up as a different value.
 */
#include "tests/support/GfxFixture.h"

#include <cmath>

using namespace platform;

namespace {

// Vertex layout for kNormalFvf: position, normal, diffuse colour, then one two-component
// coordinate set. The field order must follow the flag order because draw is given sizeof(NV) as
// the stride.
struct NV {
    float x, y, z;
    float nx, ny, nz;
    uint32_t c;
    float u, v;
};
constexpr uint32_t kNormalFvf = fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::tex(1);

uint32_t texel(uint32_t x, uint32_t y) { return 0xFF000000u | ((x * 0x40 + 0x20) << 16) | ((y * 0x40 + 0x20) << 8); }

class TexgenTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        // Colour and alpha both select the texture alone, so a read-back pixel equals a texel
        // exactly and can be compared with EXPECT_EQ.
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaTexture);
    }
    // A full-screen quad whose vertices all carry one normal.
    void normalQuad(float nx, float ny, float nz, float z = 0.5f)
    {
        // All four corners share the one normal, so the coordinates generated from it are the same
        // over the whole quad. The per-vertex u, v are not read when TexCoordIndex picks a
        // generated source.
        NV v[4] = {{-1, 1, z, nx, ny, nz, 0xFFFFFFFFu, 0, 0},
                   {1, 1, z, nx, ny, nz, 0xFFFFFFFFu, 1, 0},
                   {1, -1, z, nx, ny, nz, 0xFFFFFFFFu, 1, 1},
                   {-1, -1, z, nx, ny, nz, 0xFFFFFFFFu, 0, 1}};
        // Clears colour to 0 and depth to 1 before each draw, so a pixel left from an earlier case
        // cannot pass for this one.
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
        // The two triangles 0-1-2 and 0-2-3 split the quad along one diagonal.
        draw(PrimitiveType::TriangleList, v, 4, sizeof(NV), kNormalFvf, {0, 1, 2, 0, 2, 3});
    }
    void point(uint32_t stage)
    {
        // With point filtering and no mip filter, a coordinate hits exactly one texel and nothing
        // is blended from its neighbours. This is what lets every test compare exact pixel values.
        device->setTextureStageState(stage, TextureStageStateType::MinFilter, FilterPoint);
        device->setTextureStageState(stage, TextureStageStateType::MagFilter, FilterPoint);
        device->setTextureStageState(stage, TextureStageStateType::MipFilter, FilterNone);
    }
    // A 4 x 4 texture of texel(x, y) set on stage 0, point sampled: where a coordinate lands
    // shows. The caller releases it.
    Texture* texelGrid()
    {
        // Row-major, row y in the outer loop, so entry y * 4 + x holds texel(x, y).
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                pixels.push_back(texel(x, y));
        Texture* t = makeTexture(4, 4, Format::A8R8G8B8, pixels);
        device->setTexture(0, t);
        point(0);
        return t;
    }
};

} // namespace

// The sphere map: camera-space normal through (0.5, -0.5) scale and (0.5, 0.5) offset.
TEST_F(TexgenTest, SphereMapFromCameraSpaceNormals)
{
    Texture* t = texelGrid();
    // The camera-space normal becomes the coordinate source. Count2 keeps only the first two
    // transformed components.
    device->setTextureStageState(0, TextureStageStateType::TexCoordIndex, TciCameraSpaceNormal);
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount2);
    Matrix s = Matrix::identity();
    // With row vectors, u = 0.5 * nx + 0.5 and v = -0.5 * ny + 0.5. For the first case, nx 0.25
    // gives u 0.625, and 0.625 * 4 = 2.5 falls in column 2. ny -0.25 gives v 0.625, which falls in
    // row 2.
    s.m[0][0] = 0.5f;
    s.m[1][1] = -0.5f;
    s.m[3][0] = 0.5f;
    s.m[3][1] = 0.5f;
    device->setTransform(transformTexture(0), &s);
    // tx, ty are the grid cell the normal should pick. The third case gives u 0.65, which is 2.6
    // texels wide (column 2), and v 0.35, which is 1.4 (row 1).
    struct Case {
        float nx, ny, nz;
        uint32_t tx, ty;
    } cases[] = {
        {0.25f, -0.25f, -0.935f, 2, 2}, // (0.625, 0.625)
        {-0.25f, 0.25f, -0.935f, 1, 1}, // (0.375, 0.375)
        {0.3f, 0.3f, -0.906f, 2, 1},    // (0.65, 0.35)
    };
    for (const Case& c : cases) {
        normalQuad(c.nx, c.ny, c.nz);
        // Streams the normal with a failure so the case that went wrong can be told apart.
        EXPECT_EQ(at(readBack(), 32, 24), texel(c.tx, c.ty)) << c.nx << "," << c.ny;
    }
    // Normals go through the view: half a turn about z sends (0.25, -0.25) to (-0.25, 0.25).
    Matrix view = Matrix::identity();
    // Negating x and y is a half turn about z. The normal is carried through the view, so (0.25,
    // -0.25) gives (0.375, 0.375) and the same texel as the second case.
    view.m[0][0] = -1;
    view.m[1][1] = -1;
    device->setTransform(TransformView, &view);
    normalQuad(0.25f, -0.25f, -0.935f);
    EXPECT_EQ(at(readBack(), 32, 24), texel(1, 1));
    t->release();
}

// Cube faces in the engine's order -X, +X, -Y, +Y, -Z, +Z, each image with row 0 at the top.
TEST_F(TexgenTest, CubeFacesAndOrientation)
{
    CubeTexture* cube = nullptr;
    // A cube of edge 2 with one level: each face has four texels, which the loop below tells
    // apart.
    ASSERT_TRUE(succeeded(device->createCubeTexture(2, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube)));
    // Each face gets its own red byte and leaves the green byte free for the texel index, so one
    // read shows both face and position.
    const uint32_t faceColor[6] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u, 0xFF600000u};
    for (uint32_t f = 0; f < 6; ++f) {
        LockedRect lr{};
        ASSERT_TRUE(succeeded(cube->lockRect(static_cast<CubeFace>(f), 0, &lr, nullptr, 0)));
        uint32_t* p = static_cast<uint32_t*>(lr.bits);
        // Green marks the texel: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
        for (uint32_t i = 0; i < 4; ++i)
            p[(i / 2) * (lr.pitch / 4) + (i % 2)] = faceColor[f] | (i << 8);
        cube->unlockRect(static_cast<CubeFace>(f), 0);
    }
    device->setTexture(0, cube);
    point(0);
    device->setTextureStageState(0, TextureStageStateType::TexCoordIndex, TciCameraSpaceNormal);
    // Count3 feeds all three normal components to the cube lookup as a direction.
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount3);
    // A texel of 99 means only the face is checked. The first six cases point almost straight
    // along one axis, with 0.01 off-axis parts.
    struct Case {
        float x, y, z;
        uint32_t face, texel;
    } cases[] = {
        {-1, 0.01f, 0.01f, 0, 99}, {1, 0.01f, 0.01f, 1, 99}, {0.01f, -1, 0.01f, 2, 99},
        {0.01f, 1, 0.01f, 3, 99},  {0.01f, 0.01f, -1, 4, 99}, {0.01f, 0.01f, 1, 5, 99},
        // Within +X: u follows -z, v follows -y.
        {1, 0.5f, 0.5f, 1, 0}, {1, 0.5f, -0.5f, 1, 1}, {1, -0.5f, 0.5f, 1, 2},
        // Within +Y: u follows x, v follows z.
        {-0.5f, 1, -0.5f, 3, 0}, {0.5f, 1, 0.5f, 3, 3},
    };
    for (const Case& c : cases) {
        // The direction is handed over as a unit normal; (1, 0.5, 0.5) becomes about (0.816,
        // 0.408, 0.408), which keeps the face and position it selects.
        const float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        normalQuad(c.x / len, c.y / len, c.z / len);
        const uint32_t got = at(readBack(), 32, 24);
        // Masking off green and blue keeps alpha and red, which identify the face whatever texel
        // was hit.
        EXPECT_EQ(got & 0xFFFF0000u, faceColor[c.face]) << c.x << "," << c.y << "," << c.z;
        if (c.texel != 99) {
            // On +X, (1, 0.5, 0.5) has positive z, so it sits left, and positive y, so it sits
            // top: texel 0. Flipping z moves it right (texel 1); flipping y moves it down (texel
            // 2).
            EXPECT_EQ((got >> 8) & 255, c.texel) << c.x << "," << c.y << "," << c.z;
        }
    }
    // The reflection vector of a surface facing the camera points back at it: the -Z face.
    device->setTextureStageState(0, TextureStageStateType::TexCoordIndex, TciCameraSpaceReflectionVector);
    normalQuad(0, 0, -1);
    EXPECT_EQ(at(readBack(), 32, 24) & 0xFFFF0000u, faceColor[4]);
    cube->release();
}

// Camera-space position through projection and a screen bias, projected: the texture lands on
// the screen where its texels would be (the mirror-water set-up).
TEST_F(TexgenTest, ProjectedCoordinatesFromCameraSpacePosition)
{
    Texture* t = texelGrid();
    // Zero start with m[2][3] = 1, so w equals the camera z. Depth maps z = 1 to 0 and z = 10 to
    // (100/9 - 10/9) / 10 = 1, while x and y pass through unchanged.
    Matrix proj{};
    const float zn = 1, zf = 10;
    proj.m[0][0] = 1;
    proj.m[1][1] = 1;
    proj.m[2][2] = zf / (zf - zn);
    proj.m[2][3] = 1;
    proj.m[3][2] = -zn * zf / (zf - zn);
    Matrix bias = Matrix::identity();
    // Maps clip x, y in -1..1 to 0..1 with y flipped. The offsets sit in row 3, so they are scaled
    // by w and survive the later divide.
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    Matrix tm{};
    // tm = proj * bias under row vectors, so coordinates are position * proj * bias. For vertex
    // (9, 9, 9), that gives u = (4.5 + 4.5) / 9 = 1 and v = (-4.5 + 4.5) / 9 = 0.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                tm.m[i][j] += proj.m[i][k] * bias.m[k][j];
    device->setTransform(transformTexture(0), &tm);
    device->setTextureStageState(0, TextureStageStateType::TexCoordIndex, TciCameraSpacePosition);
    // Count4 with Projected divides the first components by the fourth, the w taken from the
    // camera z.
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount4 | TtffProjected);
    // The same projection places the geometry, so each vertex's coordinates equal its own screen
    // position in 0..1. The vertices' stored u, v are ignored.
    device->setTransform(TransformProjection, &proj);
    // A tilted quad: depth varies across it, so only the projective divide gets it right.
    NV v[4] = {{-3, 3, 3, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
               {9, 9, 9, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
               {9, -9, 9, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
               {-3, -3, 3, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    draw(PrimitiveType::TriangleList, v, 4, sizeof(NV), kNormalFvf, {0, 1, 2, 0, 2, 3});
    auto px = readBack();
    // Samples the centre of each 16 x 12 cell, where u = (tx + 0.5) / 4 picks column tx. Without
    // the divide, the coordinates between vertices at depth 3 and 9 would drift from these cells.
    for (uint32_t ty = 0; ty < 4; ++ty)
        for (uint32_t tx = 0; tx < 4; ++tx)
            EXPECT_EQ(at(px, tx * 16 + 8, ty * 12 + 6), texel(tx, ty)) << tx << "," << ty;
    t->release();
}

// Depth-texture lookups compare: lit where the reference is not beyond the stored depth. The
// reference is in 24-bit units for a 16-bit depth texture too.
TEST_F(TexgenTest, DepthTextureCompares)
{
    for (Format format : {Format::D24S8, Format::D16}) {
        SCOPED_TRACE(static_cast<int>(format));
        Texture* color = nullptr;
        Texture* depth = nullptr;
        ASSERT_TRUE(
            succeeded(device->createTexture(16, 16, 1, UsageRenderTarget, Format::X8R8G8B8, Pool::Default, &color)));
        ASSERT_TRUE(succeeded(device->createTexture(16, 16, 1, UsageDepthStencil, format, Pool::Default, &depth)));
        Surface* back = nullptr;
        Surface* backDepth = nullptr;
        // The back buffer and its depth are kept to be set back afterwards. These get calls, like
        // getSurfaceLevel, are matched by the releases at the end.
        device->getRenderTarget(&back);
        device->getDepthStencilSurface(&backDepth);
        Surface* cs = nullptr;
        Surface* ds = nullptr;
        color->getSurfaceLevel(0, &cs);
        depth->getSurfaceLevel(0, &ds);
        ASSERT_TRUE(succeeded(device->setRenderTarget(cs, ds)));
        // Stores depth 0.975 across the whole depth texture; nothing is drawn into it.
        device->clear(0, nullptr, ClearZBuffer, 0, 0.975f, 0);
        ASSERT_TRUE(succeeded(device->setRenderTarget(back, backDepth)));
        device->setTexture(0, depth);
        // Projected divides r by q, which gives the reference compared against the stored depth.
        device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount4 | TtffProjected);
        struct V {
            float x, y, z;
            uint32_t c;
            float s, t, r, q;
        };
        // 0.9 is below the stored 0.975 and reads lit; 0.99 lies beyond it and reads black.
        for (float ref : {0.9f, 0.99f}) {
            // Coordinates in the 24-bit integer depth convention, divided by w = 2.
            const float r = ref * 16777215.0f * 2.0f;
            V v[4] = {{-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0, r, 2},
                      {1, 1, 0.5f, 0xFFFFFFFFu, 2, 0, r, 2},
                      {1, -1, 0.5f, 0xFFFFFFFFu, 2, 2, r, 2},
                      {-1, -1, 0.5f, 0xFFFFFFFFu, 0, 2, r, 2}};
            device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF808080u, 1, 0);
            // texCoordSize4(0) declares set 0 as four floats to match V's s, t, r, q.
            draw(PrimitiveType::TriangleList, v, 4, sizeof(V),
                 fvf::Xyz | fvf::Diffuse | fvf::tex(1) | fvf::texCoordSize4(0), {0, 1, 2, 0, 2, 3});
            // Only the low 24 bits are compared: white where the reference passes, 0 where it does
            // not.
            EXPECT_EQ(at(readBack(), 32, 24) & 0xFFFFFFu, ref < 0.975f ? 0xFFFFFFu : 0u) << ref;
        }
        // The depth texture is unbound before its surfaces and the texture are released.
        device->setTexture(0, nullptr);
        for (Surface* s : {back, backDepth, cs, ds})
            s->release();
        color->release();
        depth->release();
    }
}

// Texture matrices on plain coordinates: a 2D set picks up the third row as its translation.
TEST_F(TexgenTest, TextureTransformOnTwoDimensionalCoordinates)
{
    // Texel 0 is red, texel 1 green.
    Texture* t = makeTexture(2, 1, Format::A8R8G8B8, {0xFFFF0000u, 0xFF00FF00u});
    device->setTexture(0, t);
    point(0);
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount2);
    Matrix m = Matrix::identity();
    // For a two-component set, the vector is (u, v, 1), so row 2 acts as the translation: u = 0.25
    // + 0.5 = 0.75, which lands on texel 1.
    m.m[2][0] = 0.5f;
    device->setTransform(transformTexture(0), &m);
    device->clear(0, nullptr, ClearTarget, 0, 1, 0);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu, 0.25f, 0.5f, 0.25f, 0.5f);
    EXPECT_EQ(at(readBack(), 10, 10), 0xFF00FF00u);
    t->release();
}

// One-component coordinates read the first row whatever the second coordinate was.
TEST_F(TexgenTest, CountOneDropsTheSecondCoordinate)
{
    // Row 0 holds red and green; row 1 holds blue and white.
    Texture* t = makeTexture(2, 2, Format::A8R8G8B8, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    device->setTexture(0, t);
    point(0);
    device->setTextureStageState(0, TextureStageStateType::AddressV, AddressClamp);
    // With one component, v is not taken from the vertex: (0.75, 0.75) reads row 0, column 1,
    // which is green. Clamping on V keeps that read inside row 0.
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffCount1);
    device->clear(0, nullptr, ClearTarget, 0, 1, 0);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu, 0.75f, 0.75f, 0.75f, 0.75f);
    EXPECT_EQ(at(readBack(), 10, 10), 0xFF00FF00u);
    // With the transform off, v 0.75 is used and picks row 1, column 1, which is white. The redraw
    // covers the same pixels, so no clear is needed.
    device->setTextureStageState(0, TextureStageStateType::TextureTransformFlags, TtffDisable);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu, 0.75f, 0.75f, 0.75f, 0.75f);
    EXPECT_EQ(at(readBack(), 10, 10), 0xFFFFFFFFu);
    t->release();
}

// Address modes outside 0..1: the glows rely on the border colour for what lies outside.
TEST_F(TexgenTest, AddressModesAndBorderColor)
{
    // Texel 0 is green, texel 1 blue, and the border colour is red.
    Texture* t = makeTexture(2, 1, Format::A8R8G8B8, {0xFF00FF00u, 0xFF0000FFu});
    device->setTexture(0, t);
    point(0);
    device->setTextureStageState(0, TextureStageStateType::BorderColor, 0xFFFF0000u);
    // Traced on two texels: wrap 1.25 becomes 0.25 (texel 0), and 1.75 becomes 0.75 (texel 1).
    // Clamp pins 1.75 to texel 1 and -0.5 to texel 0. Border gives red outside 0..1. Mirror
    // reflects 1.25 to 0.75, and mirror-once sends -0.25 to 0.25.
    struct Case {
        uint32_t mode;
        float u;
        uint32_t expect;
    } cases[] = {
        {AddressWrap, 1.25f, 0xFF00FF00u},   {AddressWrap, 1.75f, 0xFF0000FFu},
        {AddressClamp, 1.75f, 0xFF0000FFu},  {AddressClamp, -0.5f, 0xFF00FF00u},
        {AddressBorder, 1.25f, 0xFFFF0000u}, {AddressBorder, 0.25f, 0xFF00FF00u},
        {AddressMirror, 1.25f, 0xFF0000FFu}, {AddressMirrorOnce, -0.25f, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        device->setTextureStageState(0, TextureStageStateType::AddressU, c.mode);
        device->clear(0, nullptr, ClearTarget, 0, 1, 0);
        drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu, c.u, 0.5f, c.u, 0.5f);
        EXPECT_EQ(at(readBack(), 10, 10), c.expect) << "mode " << c.mode << " u " << c.u;
    }
    t->release();
}
