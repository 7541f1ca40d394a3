/*
 * Checks the generated present font two ways: the presentFont scene must hold one mesh node per
 * entry of presentGlyphs(), and a Font3D loaded from it must draw "A" so that the rendered pixels
 * match PixelFont's tall glyph cell for cell. Each test renders headlessly into a kSize square and
 * runs with this fixture's RM_Object installed as the global registry.
 */
#include "tests/datagen/DataSetFixture.h"

#include "core/Frustum.h"
#include "core/Image.h"
#include "render/RenderTarget.h"
#include "scene/Font3D.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "tests/support/HeadlessRenderer.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/PresentFont.h"

namespace {

constexpr int kSize = 128;
// The caller's scale: a glyph cell (0.3 x 0.42 after the file's 0.1) becomes 0.6 x 0.84,
// centred on the screen.
constexpr float kScale = 2.0f;
// World size of one font cell as drawn here; the placement and the sample positions below are
// multiples of it.
constexpr float kCell = 0.1f * kPresentPixel * kScale;

} // namespace

class PresentFontTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // Read the scene without writing its cache into the built tree.
        DataGenerator::useTree(builtTree(), "generateQVN false\n" + config);
        ASSERT_TRUE(headless.create(kSize, kSize));
        renderer = headless.get();
        // setGlobal hands back the registry it replaces; keeping it lets TearDown reinstall it, so
        // objects is not left global after the test.
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
    }
    void TearDown() override
    {
        RM_Object::setGlobal(previousObjects);
        DataSetFixture::TearDown();
    }

    HeadlessRenderer headless;
    Renderer* renderer = nullptr;
    RM_Object objects;
    RM_Object* previousObjects = nullptr;
};

// Every glyph of the font's table is a node of the scene, away from the origin, with blocks.
TEST_F(PresentFontTest, EveryGlyphOfTheTableIsANodeWithBlocks)
{
    SmartPtr<MeshContainer> scene = RM_Object::global().getObject("presentFont");
    ASSERT_TRUE(scene);
    const std::vector<PresentGlyph>& glyphs = presentGlyphs();
    EXPECT_EQ(glyphs.size(), 44u);
    EXPECT_EQ(scene->getOneMeshCount(), int(glyphs.size()));
    for (const PresentGlyph& glyph : glyphs) {
        SCOPED_TRACE(glyph.name);
        // The table's name must equal the one Font3D derives from the character, so the table and
        // the font agree on node names.
        EXPECT_EQ(Font3D::glyphName(glyph.character), glyph.name);
        SmartPtr<Mesh> mesh = scene->getMeshByName(glyph.name);
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->getTriangleCount(), 0);
        // Whole blocks only: every glyph's triangle count is a multiple of 12.
        EXPECT_EQ(mesh->getTriangleCount() % 12, 0);
    }
    for (const char* name : {"A", "_MINUS"})
        EXPECT_GT(scene->getOneMeshByName(name)->getWorldMatrix().getTranslation().x, 0.0f) << name;
}

// "A" drawn by the font at the caller's place covers exactly the cells of its pixel glyph.
TEST_F(PresentFontTest, TheLetterACoversThePixelsOfItsBlocks)
{
    Font3D font(renderer);
    font.load("presentFont");
    ASSERT_NE(font.getFont(), nullptr);

    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    Frustum lens(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 100.0f, true);
    lens.setUseAspect(false);
    renderer->setFrustum(lens);
    renderer->setViewTransform(Matrix());
    Matrix place;
    place.scaleLocal(kScale);
    // Moves the glyph's origin 2.5 cells left, 3.5 cells down and to z = 10, inside the lens's 0
    // to 100 depth range.
    place.setTranslation(-2.5f * kCell, -3.5f * kCell, 10.0f);
    renderer->setObjectTransform(place, 0);
    font.render('A');
    renderer->endScene();
    SmartPtr<RenderTarget> target = renderer->getTarget();
    SmartPtr<Image> picture = target->getImage(0);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->getWidth(), kSize);

    // Maps a normalized position to a pixel index, with y flipped because row 0 is the top; x = 0
    // gives int(1.0 * 0.5 * 128) = 64, the centre column.
    const auto screenX = [](float x) { return int((x * 2.003f + 1.0f) * 0.5f * float(kSize)); };
    const auto screenY = [](float y) { return int((1.0f - y * 2.003f) * 0.5f * float(kSize)); };
    for (int row = 0; row < PixelFont::kTallHeight; ++row) {
        for (int column = 0; column < PixelFont::kWidth; ++column) {
            // Cell centre relative to the screen centre: column 0 sits at -2 cells and row 0 at +3
            // cells, matching the 2.5 and 3.5 cell shift of the placement.
            const float x = (float(column) + 0.5f - 2.5f) * kCell;
            const float y = (3.5f - float(row) - 0.5f) * kCell;
            const std::uint32_t p = picture->getPixels()[screenY(y) * kSize + screenX(x)];
            const int red = int((p >> 16) & 255u);
            // On the black clear, lit cells must read clearly red and unlit ones near black, so
            // missing blocks and stray blocks both fail.
            if (PixelFont::tallPixel('A', column, row))
                EXPECT_GT(red, 150) << column << "," << row;
            else
                EXPECT_LT(red, 20) << column << "," << row;
        }
    }
}
