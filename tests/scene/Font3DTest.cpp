#include "platform/win/MessageQueue.h"
#include "scene/Font3D.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "tests/support/EffectFixture.h"

#include <cstdio>
#include <string>

namespace {

// Two glyphs, both standing away from the origin: "A" a square of half-edge 0.2 (after the
// file's 0.1 scale) moved to x = 0.4, "_MINUS" a bar 0.6 wide and 0.1 high moved to
// y = -0.45 and turned a quarter about z. Both glow white by themselves.
const char* const kFont = R"(#VRML V2.0 utf8
DEF A Transform {
  translation 4 0 0
  children [ Shape {
    appearance Appearance { material DEF White Material { diffuseColor 1 1 1 emissiveColor 1 1 1 } }
    geometry DEF A-FACES IndexedFaceSet { solid FALSE
      coord Coordinate { point [ -2 -2 0, 2 -2 0, 2 2 0, -2 2 0 ] } coordIndex [ 0 1 2 3 -1 ] } } ]
}
DEF _MINUS Transform {
  translation 0 -4.5 0
  rotation 0 0 1 1.5707963
  children [ Shape {
    appearance Appearance { material USE White }
    geometry DEF MINUS-FACES IndexedFaceSet { solid FALSE
      coord Coordinate { point [ -3 -0.5 0, 3 -0.5 0, 3 0.5 0, -3 0.5 0 ] } coordIndex [ 0 1 2 3 -1 ] } } ]
}
)";

constexpr std::uint32_t kDark = 0xFF000000u;

} // namespace

TEST(Font3DGlyphs, CharactersNameTheirGlyphs)
{
    const struct {
        char c;
        const char* name;
    } cases[] = {{'A', "A"},
                 {'Z', "Z"},
                 {'0', "_0"},
                 {'9', "_9"},
                 {'(', "_AUF"},
                 {')', "_ZU"},
                 {',', "_COMMA"},
                 {'.', "_POINT"},
                 {'?', "_FRAGEZEICHEN"},
                 {'!', "_AUSRUFEZEICHEN"},
                 {'+', "_PLUS"},
                 {'-', "_MINUS"},
                 {'a', ""},
                 {'#', ""},
                 {' ', ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Font3D::glyphName(c.c), c.name) << c.c;
}

class Font3DTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
        config("texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n");
        std::FILE* f = std::fopen((dir.path() + "testfont.wrl").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kFont, f);
        std::fclose(f);
        font = new Font3D(renderer);
        font->load("testfont");
        ASSERT_NE(font->getFont(), nullptr);
    }
    void TearDown() override
    {
        font.release();
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        EffectFixture::TearDown();
    }

    // The caller's placement: the orthographic camera's centre, depth 10.
    static Matrix atCentre()
    {
        Matrix m;
        m.setTranslation(0.0f, 0.0f, 10.0f);
        return m;
    }

    std::vector<std::uint32_t> draw(char c)
    {
        startFrame();
        renderer->setTexture(0, nullptr);
        renderer->setObjectTransform(atCentre(), 0);
        font->render(c);
        return endFrame();
    }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
    SmartPtr<Font3D> font;
};

// A blank asks nothing of the renderer.
TEST_F(Font3DTest, ABlankChangesNoRendererState)
{
    renderer->beginScene();
    const int from = spy->mark();
    font->render(' ');
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}

// World matrix 0 is exactly what it was, also under a global object transform.
TEST_F(Font3DTest, WorldMatrixZeroIsPutBack)
{
    Matrix global;
    global.setTranslation(0.0f, 1.0f, 0.0f);
    renderer->setGlobalObjectTransform(global);
    renderer->beginScene();
    Matrix placed = atCentre();
    placed.m[0][0] = 2.0f;
    renderer->setObjectTransform(placed, 0);
    const Matrix before = renderer->getObjectTransform(0);
    for (char c : {'A', '-'}) {
        font->render(c);
        EXPECT_TRUE(renderer->getObjectTransform(0).equals(before)) << c;
    }
    EXPECT_TRUE(renderer->getGlobalObjectTransform().equals(global));
    renderer->endScene();
    renderer->setGlobalObjectTransform(Matrix());
}

// The glyph node stands at x = 0.4 in the font, yet the glyph is drawn where the caller put
// it: the square covers the centre, nothing shows at the node's own place.
TEST_F(Font3DTest, AGlyphIsDrawnAtTheCallersPlaceNotAtItsNodes)
{
    const std::vector<std::uint32_t> frame = draw('A');
    const int cx = screenX(0.0f), cy = screenY(0.0f);
    EXPECT_TRUE(near(pixel(frame, cx, cy), 0xFFFFFFFFu, 3));
    EXPECT_TRUE(near(pixel(frame, screenX(0.15f), screenY(0.15f)), 0xFFFFFFFFu, 3));
    EXPECT_TRUE(near(pixel(frame, screenX(0.45f), cy), kDark, 0));
    EXPECT_TRUE(near(pixel(frame, screenX(0.3f), cy), kDark, 0));
}

// The glyph keeps its node's rotation: the flat bar stands upright.
TEST_F(Font3DTest, AGlyphKeepsItsNodesRotation)
{
    const std::vector<std::uint32_t> frame = draw('-');
    EXPECT_TRUE(near(pixel(frame, screenX(0.0f), screenY(0.2f)), 0xFFFFFFFFu, 3));
    EXPECT_TRUE(near(pixel(frame, screenX(0.2f), screenY(0.0f)), kDark, 0));
    EXPECT_TRUE(near(pixel(frame, screenX(0.0f), screenY(-0.4f)), kDark, 0));
}

// A character the font has no glyph for draws nothing, quietly: canDraw tells its user
// beforehand (the presentation names such letters once, with their file and line). The next
// character draws.
TEST_F(Font3DTest, AMissingGlyphDrawsNothingAndCanDrawSaysSo)
{
    for (char c : {'B', 'a'}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(font->canDraw(c));
        renderer->beginScene();
        const int from = spy->mark();
        font->render(c);
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
        renderer->endScene();
    }
    EXPECT_TRUE(capture.userLines().empty());
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_TRUE(font->canDraw('A'));
    EXPECT_TRUE(font->canDraw(' '));
    const std::vector<std::uint32_t> frame = draw('A');
    EXPECT_TRUE(near(pixel(frame, screenX(0.0f), screenY(0.0f)), 0xFFFFFFFFu, 3));
}

// Without a loaded font nothing is drawn.
TEST_F(Font3DTest, WithoutAFontNothingIsDrawn)
{
    Font3D empty(renderer);
    renderer->beginScene();
    const int from = spy->mark();
    empty.render('A');
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}
