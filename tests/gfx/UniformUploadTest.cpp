// The uniform blocks reach GL once: a draw whose values the stream already holds binds them where
// they lie, a change uploads the one block (vertex or fragment) it touches, and a stream that fills
// up starts over without a draw reading another draw's values.
#include "tests/support/GfxFixture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <functional>

using namespace platform;

namespace {

struct PointVertex {
    float x, y, z;
    uint32_t c;
};
constexpr uint32_t kPointFvf = fvf::Xyz | fvf::Diffuse;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// One pixel-sized quad at pixel (0, 0) of the 64 x 48 target, moved by the world matrix.
class UniformUploadTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
        const Matrix id = Matrix::identity();
        device->setTransform(TransformView, &id);
        device->setTransform(TransformProjection, &id);
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, kBlack, 1, 0);
    }
    // Places the quad on pixel (x, y); `nudge` changes the matrix without moving the pixel.
    void placeAt(int x, int y, float nudge = 0.0f)
    {
        Matrix world = Matrix::identity();
        world.m[3][0] = 2.0f * float(x) / 64;
        world.m[3][1] = -2.0f * float(y) / 48;
        world.m[3][2] = nudge;
        device->setTransform(transformWorld(0), &world);
    }
    // Draws the quad; returns the blocks uploaded for it.
    uint32_t drawQuad()
    {
        const float x0 = -1.0f, x1 = -1.0f + 2.0f / 64, y0 = 1.0f, y1 = 1.0f - 2.0f / 48;
        const PointVertex v[4] = {{x0, y0, 0.5f, kWhite}, {x1, y0, 0.5f, kWhite}, {x1, y1, 0.5f, kWhite},
                                  {x0, y1, 0.5f, kWhite}};
        const uint32_t before = device->stats().uniformUploads;
        draw(PrimitiveType::TriangleList, v, 4, sizeof(PointVertex), kPointFvf, {0, 1, 2, 0, 2, 3});
        return device->stats().uniformUploads - before;
    }
};

} // namespace

TEST_F(UniformUploadTest, OnlyTheBlockAChangeTouchesIsUploaded)
{
    placeAt(1, 1);
    drawQuad(); // the first draw brings both blocks
    struct Case {
        const char* change;
        std::function<void()> apply;
        uint32_t uploads;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the same world matrix set again", [this] { placeAt(1, 1); }, 0},
        {"a raster state", [this] { device->setRenderState(RenderStateType::CullMode, CullCw); }, 0},
        {"the world matrix", [this] { placeAt(2, 1); }, 1},
        {"the texture factor", [this] { device->setRenderState(RenderStateType::TextureFactor, 0xFF102030u); }, 1},
        {"the alpha reference and the ambient light (both blocks)",
         [this] {
             device->setRenderState(RenderStateType::AlphaRef, 7);
             device->setRenderState(RenderStateType::Ambient, 0xFF404040u);
         },
         2},
    };
    for (const Case& c : cases) {
        c.apply();
        EXPECT_EQ(drawQuad(), c.uploads) << c.change;
    }
}

// A list of draws that alternates between a few placements, as a depth-sorted list does, uploads
// each placement's block once; every draw still lands where its own matrix puts it.
TEST_F(UniformUploadTest, ValuesSeenBeforeAreBoundWhereTheyLie)
{
    const int xs[] = {3, 10, 3, 10, 20, 3, 20};
    uint32_t uploads = 0;
    for (int x : xs) {
        placeAt(x, 5);
        uploads += drawQuad();
    }
    // Both blocks for the first draw, then the vertex block of each new placement.
    EXPECT_EQ(uploads, 2u + 2u);
    const auto px = readBack();
    for (int x : {3, 10, 20})
        EXPECT_EQ(at(px, uint32_t(x), 5), kWhite) << x;
    EXPECT_EQ(at(px, 4, 5), kBlack);
}

// Far more distinct blocks than the stream holds: it starts over in fresh storage (more than once
// here), and every draw still reads its own values, also those of the block it did not change
// (the colour comes from the fragment block, the place from the vertex block); every block lies
// on GL's offset alignment.
TEST_F(UniformUploadTest, AFullStreamStartsOverAndEveryDrawKeepsItsValues)
{
    GLint alignment = 1;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTFactor);
    device->setRenderState(RenderStateType::TextureFactor, kWhite);
    struct Case {
        const char* what;
        bool newColourEachDraw;
    };
    for (const Case& c : {Case{"only the place changes", false}, Case{"place and colour change", true}}) {
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, kBlack, 1, 0);
        const int count = 64 * 20;
        auto colourOf = [&](int i) { return c.newColourEachDraw ? 0xFF000000u | uint32_t(0x10 + i % 200) << 8 : kWhite; };
        for (int i = 0; i < count; ++i) {
            placeAt(i % 64, i / 64);
            device->setRenderState(RenderStateType::TextureFactor, colourOf(i));
            drawQuad();
            for (GLuint binding : {0u, 1u}) {
                GLint64 start = -1;
                glGetInteger64i_v(GL_UNIFORM_BUFFER_START, binding, &start);
                ASSERT_EQ(start % alignment, 0) << c.what << ", draw " << i << ", binding " << binding;
            }
        }
        const auto px = readBack();
        int right = 0;
        for (int i = 0; i < count; ++i)
            right += at(px, uint32_t(i % 64), uint32_t(i / 64)) == colourOf(i);
        EXPECT_EQ(right, count) << c.what;
        EXPECT_EQ(at(px, 0, 20), kBlack) << c.what;
    }
}

// Matrices that differ only where the picture does not show it are still new values.
TEST_F(UniformUploadTest, EveryDifferentValueIsUploaded)
{
    placeAt(0, 0);
    drawQuad();
    uint32_t uploads = 0;
    for (int i = 1; i <= 5; ++i) {
        placeAt(0, 0, 1e-4f * float(i));
        uploads += drawQuad();
    }
    EXPECT_EQ(uploads, 5u);
}
