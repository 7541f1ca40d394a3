// Bitmap-font text: the character map and ink measurement, the layout of a line, and what the
// effect draws (by the spy and by pixels).
#include "core/Image.h"
#include "effects/Effect13.h"
#include "scene/mesh/MeshDisplay.h"
#include "tests/support/EffectFixture.h"

#include <string>
#include <vector>

namespace {

// Expected start of the message-box text when FONT2's map file is missing; the check uses rfind at
// position 0, so only this prefix must match and the path that follows may vary.
const char* const kMissingMap = "Effect13::addTextureAndRelocAndCharSize - file not found:FONT2, looked for as ";

// A 128 x 64 picture of 32-pixel cells (4 x 2), black, with white ink in the given pixel
// columns of one cell.
struct InkedCell {
    // Cell index, counted row by row in the 4-wide grid of a 128-pixel picture: cell 5 is column
    // 1, row 1.
    int cell;
    // First and last inked pixel columns inside the cell, both inclusive, as offsets 0..31 from
    // the cell's left edge.
    int firstColumn;
    int lastColumn;
};

// Paints each inked cell white over rows 4..27 of its 32 rows and over columns x0 + firstColumn
// through x0 + lastColumn. For cell 5 in a 128-wide picture, w / 32 = 4, so x0 = 32 and y0 = 32.
std::unique_ptr<Image> fontPicture(std::initializer_list<InkedCell> inked, int w = 128, int h = 64)
{
    std::unique_ptr<Image> image(new Image());
    image->allocate(w, h);
    // Opaque black has a channel mean of 0, so every unpainted pixel counts as no ink.
    image->fill(0xFF000000u);
    for (const InkedCell& c : inked) {
        const int x0 = (c.cell % (w / 32)) * 32;
        const int y0 = (c.cell / (w / 32)) * 32;
        for (int y = y0 + 4; y < y0 + 28; ++y)
            for (int x = x0 + c.firstColumn; x <= x0 + c.lastColumn; ++x)
                image->getPixels()[y * w + x] = 0xFFFFFFFFu;
    }
    return image;
}

// Sized to CODE_COUNT so that any byte of a map, 0 through 255, indexes an entry. The tests expect
// fresh entries to be undefined.
Array<Effect13Char> freshTable()
{
    Array<Effect13Char> table;
    table.setSize(Effect13::CODE_COUNT);
    return table;
}

// Builds the map from integer codes so that byte 0 and byte 255 can appear; a string literal would
// stop at 0.
std::string bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s += char(c);
    return s;
}

void read(Effect13CharDefiner& font, const std::string& map, const Image& image, bool proportional,
          Array<Effect13Char>& table)
{
    // The cast to unsigned char makes a byte such as 255 index entry 255 rather than a negative
    // entry. The length is passed explicitly, so embedded zero bytes still count.
    font.readCharacterMap(reinterpret_cast<const unsigned char*>(map.data()), int(map.size()), &image, proportional,
                          table);
}

class Effect13Test : public EffectFixture {
protected:
    // Maps are stored beside the pictures as name.rlc.
    void writeMap(const std::string& name, const std::string& map) { dir.write(name + ".rlc", map); }
    // A font whose every cell is white ink (colour and alpha): glyphs are solid blocks.
    void writeSolidFont(const std::string& name, const std::string& map, int w = 128, int h = 64)
    {
        // Both the colour picture and the picture with the "Alpha" suffix are solid white, so
        // every cell measures as fully inked.
        writeJpeg(name, w, h, 0xFFFFFFFFu);
        writeJpeg(name + "Alpha", w, h, 0xFFFFFFFFu);
        writeMap(name, map);
    }
    SmartPtr<Effect13> makeText(int fontSet = 0)
    {
        SmartPtr<Effect13> text = new Effect13(renderer);
        // Both the FONT1/FONT2 pair and the single small-font sets are loaded by init, according
        // to fontSet.
        text->init(true, fontSet);
        spy->name(text.get(), "text");
        return text;
    }
    // Vertex k of glyph g in a font's mesh.
    static const Vector& corner(const Effect13CharDefiner& font, int glyph, int k)
    {
        // Each glyph adds four vertices to its font's mesh in drawing order, so vertex k of glyph
        // g is at index g * 4 + k.
        return font.mesh->vertices[glyph * 4 + k];
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The character map and the ink

TEST(Effect13Map, ByteIOfTheMapNamesCellIRowByRow)
{
    std::unique_ptr<Image> image = fontPicture({});
    Effect13CharDefiner font(nullptr, 32, 32);
    Array<Effect13Char> table = freshTable();
    // Eight bytes for the 4 x 2 cells: byte i names column i % 4 and row i / 4, so 'g' (i = 6) is
    // column 2, row 1.
    read(font, bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}), *image, false, table);
    const struct {
        char code;
        int column, row;
    } cases[] = {{'a', 0, 0}, {'d', 3, 0}, {'e', 0, 1}, {'g', 2, 1}, {'h', 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Effect13Char& e = table[c.code];
        EXPECT_TRUE(e.defined);
        EXPECT_EQ(e.column, c.column);
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.font, &font);
        // Whole cells when not proportional.
        EXPECT_EQ(e.left, 0.0f);
        EXPECT_EQ(e.width, 1.0f);
        EXPECT_EQ(e.top, 0.0f);
        EXPECT_EQ(e.height, 1.0f);
    }
    // 'i' is not in the map and 'A' was never listed, so both entries keep their fresh, undefined
    // state.
    EXPECT_FALSE(table['i'].defined);
    EXPECT_FALSE(table['A'].defined);
}

TEST(Effect13Map, ProportionalGlyphsTakeTheirInkExtent)
{
    // Cell 0: ink in columns 3..20; cell 1: none; cell 2: one column; cell 3: ink only in the
    // cell's last column, which is never taken as the right edge; cell 4: a space.
    std::unique_ptr<Image> image = fontPicture({{0, 3, 20}, {2, 0, 0}, {3, 31, 31}, {4, 5, 9}});
    Effect13CharDefiner font(nullptr, 32, 32);
    Array<Effect13Char> table = freshTable();
    // The space takes the fifth cell, which holds ink in columns 5..9. The cases below expect a
    // fixed width of 0.7 for it all the same.
    read(font, bytes({'A', 'B', 'C', 'D', ' '}), *image, true, table);
    const struct {
        char code;
        float left, width;
    } cases[] = {
        {'A', 3.0f / 32, 18.0f / 32}, {'B', 0.0f, 31.0f / 32}, {'C', 0.0f, 1.0f / 32},
        {'D', 31.0f / 32, 0.0f},      {' ', 0.0f, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Left is the first inked column over 32. Width spans the inked columns, so 3..20 gives
        // (20 - 3 + 1) / 32 = 18/32. An empty cell reads as left 0 and width 31/32.
        EXPECT_FLOAT_EQ(table[c.code].left, c.left);
        EXPECT_FLOAT_EQ(table[c.code].width, c.width);
    }
}

// A pixel is ink when (red + green + blue) div 3 exceeds 50.
TEST(Effect13Map, InkIsAMeanAbove50)
{
    const struct {
        std::uint32_t pixel;
        bool ink;
    } cases[] = {
        {0xFF333333u, true},  // 51
        {0xFF323232u, false}, // 50
        {0xFF960002u, false}, // 152 div 3 = 50
        {0xFF960003u, true},  // 153 div 3 = 51
        {0x00FFFFFFu, true},  // alpha does not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        std::unique_ptr<Image> image = fontPicture({});
        for (int y = 0; y < 32; ++y)
            image->getPixels()[y * 128 + 7] = c.pixel;
        Effect13CharDefiner font(nullptr, 32, 32);
        Array<Effect13Char> table = freshTable();
        read(font, "A", *image, true, table);
        // With ink, the glyph starts at column 7 (7/32). Without ink, the cell is empty and left
        // falls back to 0.
        EXPECT_FLOAT_EQ(table['A'].left, c.ink ? 7.0f / 32 : 0.0f);
    }
}

// Codes 0 and 255 have entries; a map longer than the image's cells (9 bytes for 8 cells, or
// any bytes for an image smaller than a cell) reads nothing outside the image.
TEST(Effect13Map, EveryByteValueAndNothingPastTheCells)
{
    std::unique_ptr<Image> image = fontPicture({{7, 2, 5}});
    Effect13CharDefiner font(nullptr, 32, 32);
    Array<Effect13Char> table = freshTable();
    // Byte 255 is the eighth byte, index 7, so it names column 3, row 1: the cell inked in columns
    // 2..5.
    read(font, bytes({0, 1, 2, 3, 4, 5, 6, 255, 'X'}), *image, true, table);
    EXPECT_TRUE(table[0].defined);
    EXPECT_TRUE(table[255].defined);
    EXPECT_EQ(table[255].column, 3);
    EXPECT_EQ(table[255].row, 1);
    EXPECT_FLOAT_EQ(table[255].left, 2.0f / 32);
    EXPECT_FALSE(table['X'].defined) << "a ninth byte for eight cells describes nothing";

    // An image narrower or shorter than one 32-pixel cell, or one never allocated, holds no whole
    // cell, so no map byte is defined.
    for (const auto& size : {std::pair<int, int>{31, 64}, {128, 31}, {0, 0}}) {
        Image tiny;
        // The 0 x 0 case stays unallocated so that an empty image is tested too.
        if (size.first > 0)
            tiny.allocate(size.first, size.second);
        Array<Effect13Char> other = freshTable();
        read(font, "AB", tiny, true, other);
        EXPECT_FALSE(other['A'].defined) << size.first << " x " << size.second;
    }
    // A cell size of zero or below in either direction yields no cells either.
    for (const auto& cell : {std::pair<int, int>{0, 32}, {32, 0}, {-4, 32}}) {
        Effect13CharDefiner odd(nullptr, cell.first, cell.second);
        Array<Effect13Char> other = freshTable();
        read(odd, "AB", *image, true, other);
        EXPECT_FALSE(other['A'].defined) << cell.first << " x " << cell.second;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading fonts

TEST_F(Effect13Test, FontSetZeroLoadsBothFontsAndTheLaterOneWins)
{
    writeSolidFont("FONT1", "AB");
    // 'A' is listed in both maps; FONT2's map is read after FONT1's and overwrites the shared
    // entry.
    writeSolidFont("FONT2", "xA");
    SmartPtr<Effect13> text = new Effect13(renderer);
    // Before init the spacing is 0, and the character table already has one entry for each of the
    // 256 byte values.
    EXPECT_EQ(text->spacing, 0.0f);
    EXPECT_EQ(text->characters.getSize(), 256);
    text->time = 3.0;
    // init resets time to 0, sets spacing to 0.0625 (1/16 of a glyph's scaled width) and makes the
    // font proportional.
    text->init(true, 0);
    EXPECT_EQ(text->time, 0.0);
    EXPECT_EQ(text->spacing, 0.0625f);
    EXPECT_TRUE(text->proportional);
    ASSERT_EQ(text->fonts.getSize(), 2);
    for (const SmartPtr<Effect13CharDefiner>& font : text->fonts) {
        EXPECT_EQ(font->cellWidth, 32);
        EXPECT_EQ(font->cellHeight, 32);
        ASSERT_TRUE(font->texture);
        EXPECT_EQ(font->mesh->getMaterialCount(), 1);
        EXPECT_EQ(font->mesh->getTextureSetCount(), 1);
    }
    EXPECT_EQ(text->getChar('A').font, text->fonts[1].get());
    // Column 1 is the position of 'A' in FONT2's map "xA".
    EXPECT_EQ(text->getChar('A').column, 1);
    EXPECT_EQ(text->getChar('B').font, text->fonts[0].get());
    EXPECT_EQ(text->getChar('x').font, text->fonts[1].get());
    // Solid cells: the ink reaches the last column but one.
    EXPECT_FLOAT_EQ(text->getChar('A').width, 31.0f / 32);

    // Only the font that owns 'A' receives vertices: four, one quad.
    text->drawText(0.0f, 0.0f, "A", Color(1, 1, 1, 1), 0.1f);
    EXPECT_EQ(text->fonts[0]->mesh->getVertexCount(), 0);
    EXPECT_EQ(text->fonts[1]->mesh->getVertexCount(), 4) << "drawn from FONT2";
    // Both maps exist, so no message box is shown.
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(Effect13Test, SmallFontSetsUseWholeCells)
{
    writeSolidFont("FONTB32x32", "AB", 64, 64);
    writeSolidFont("FONTA32x32", "BA", 64, 64);
    const struct {
        int fontSet;
        int columnOfA;
    } cases[] = {{1, 0}, {2, 1}, {7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontSet);
        SmartPtr<Effect13> text = makeText(c.fontSet);
        EXPECT_FALSE(text->proportional);
        ASSERT_EQ(text->fonts.getSize(), 1);
        // These sets use 5 x 5 cells and whole-cell glyphs of width 1, not ink measurement.
        EXPECT_EQ(text->fonts[0]->cellWidth, 5);
        EXPECT_EQ(text->fonts[0]->cellHeight, 5);
        EXPECT_EQ(text->getChar('A').column, c.columnOfA);
        EXPECT_EQ(text->getChar('A').width, 1.0f);
    }
}

TEST_F(Effect13Test, AMissingMapIsFatalAndTheFontDefinesNothing)
{
    writeSolidFont("FONT1", "AB");
    // FONT2's pictures exist but it has no .rlc map, which triggers the fatal message.
    writeJpeg("FONT2", 128, 64, 0xFFFFFFFFu);
    writeJpeg("FONT2Alpha", 128, 64, 0xFFFFFFFFu);
    SmartPtr<Effect13> text = makeText(0);
    // The font without a map is still kept in the list; it simply defines no characters.
    ASSERT_EQ(text->fonts.getSize(), 2);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text.rfind(kMissingMap, 0), 0u) << capture.boxes()[0].text;
    // The box's caption repeats its text.
    EXPECT_EQ(capture.boxes()[0].caption, capture.boxes()[0].text);
    // With FONT2 defining nothing, FONT1's entry for 'A' survives.
    EXPECT_EQ(text->getChar('A').font, text->fonts[0].get());
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(Effect13Test, GlyphsStandOnTheirInkEdgesWithSpacing)
{
    writeSolidFont("FONT1", "AB");
    // FONT2's map is empty, so every glyph in these lines comes from FONT1 and lands in one mesh.
    writeSolidFont("FONT2", "");
    SmartPtr<Effect13> text = makeText(0);
    Effect13CharDefiner& font = *text->fonts[0];
    // Entries as a proportional font measures them.
    text->characters['A'].left = 0.25f;
    text->characters['A'].width = 0.5f;
    text->characters['B'].left = 0.125f;
    text->characters['B'].width = 0.375f;
    // Copying 'B' makes the space a defined FONT1 entry; only its width differs.
    text->characters[' '] = text->characters['B'];
    text->characters[' '].width = 0.7f;

    // sx is the horizontal scale, three quarters of the height: 0.06 for size 0.08.
    const float x = 0.1f, y = 0.2f, size = 0.08f, sx = 0.75f * size;
    // With x = 0.1, size = 0.08 and sx = 0.06, this is 0.1 - 0.5 + 0.04 - 0.03 = -0.39. The first
    // glyph's ink, not its cell edge, stands at this point.
    const float firstLeft = x - 0.5f + 0.5f * size - 0.5f * sx;
    // The pen advances by the glyph's width plus the spacing, both scaled by sx: (0.5 + 0.0625) *
    // 0.06 = 0.03375.
    const float aStep = (0.5f + 0.0625f) * sx;
    const struct {
        const char* line;
        std::vector<float> lefts; // visible left edge of each drawn glyph
    } cases[] = {
        {"AB", {firstLeft, firstLeft + aStep}},
        // An unlisted code advances like "A" and draws nothing.
        {"A?B", {firstLeft, firstLeft + 2 * aStep}},
        {"A\xff" "B", {firstLeft, firstLeft + 2 * aStep}},
        // A listed space advances by its own width and draws nothing.
        {"A B", {firstLeft, firstLeft + aStep + (0.7f + 0.0625f) * sx}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // clearText empties the meshes, so each case counts only its own glyphs.
        text->clearText();
        text->drawText(x, y, c.line, Color(1.0f, 0.5f, 0.25f, 1.0f), size);
        // Each drawn glyph adds four vertices and two triangles; skipped codes and the space add
        // neither.
        ASSERT_EQ(font.mesh->getVertexCount(), int(c.lefts.size()) * 4);
        ASSERT_EQ(font.mesh->getTriangleCount(), int(c.lefts.size()) * 2);
        for (size_t g = 0; g < c.lefts.size(); ++g) {
            EXPECT_NEAR(corner(font, int(g), 0).x, c.lefts[g], 1e-6f) << g;
            EXPECT_NEAR(corner(font, int(g), 3).x, c.lefts[g], 1e-6f) << g;
            // Top edge at 0.5 - y = 0.3 and bottom edge at 0.3 - size = 0.22, flat at z = 0.
            EXPECT_NEAR(corner(font, int(g), 0).y, 0.5f - y, 1e-6f);
            EXPECT_NEAR(corner(font, int(g), 2).y, 0.5f - y - size, 1e-6f);
            EXPECT_EQ(corner(font, int(g), 0).z, 0.0f);
        }
        if (!c.lefts.empty()) {
            // A's width on screen, its colour and texture cell.
            EXPECT_NEAR(corner(font, 0, 1).x - corner(font, 0, 0).x, 0.5f * sx, 1e-6f);
            const Color& color = font.mesh->colors[0];
            EXPECT_EQ(color.g, 0.5f);
            const TextureVertexSet& uv = *font.mesh->getTextureVertexSet(0);
            // u for the left edge is (0.25 * 32 + 0.5) / 128 = 8.5/128: the ink edge in pixels,
            // plus half a texel, over the picture's width.
            EXPECT_FLOAT_EQ(uv.vertices[0].coords[0], (0.25f * 32 + 0.5f) / 128);
            // The right and bottom edges use 0.99 of the extent: (0.25 + 0.495) * 32 + 0.5 = 24.34
            // pixels.
            EXPECT_FLOAT_EQ(uv.vertices[1].coords[0], ((0.25f + 0.99f * 0.5f) * 32 + 0.5f) / 128);
            EXPECT_FLOAT_EQ(uv.vertices[0].coords[1], 0.5f / 64);
            EXPECT_FLOAT_EQ(uv.vertices[2].coords[1], (0.99f * 32 + 0.5f) / 64);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(Effect13Test, DrawsInTheFrameAndLayerPassesOnlyWhileRunning)
{
    writeSolidFont("FONT1", "AB");
    writeSolidFont("FONT2", "");
    SmartPtr<Effect13> text = makeText(0);
    // Gives the effect glyphs to draw, so pass gating can see a draw.
    text->drawText(0.1f, 0.1f, "AB", Color(1, 1, 1, 1), 0.2f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *text, {PASS_FRAME | PASS_LAYER}));
    EXPECT_TRUE(effectChecks::restored(renderer));
    // Once stopped, no pass draws.
    text->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *text, {0, false}));
}

// The states of a text draw; a new display only for a font whose mesh changed, and only fonts
// with glyphs are drawn; the frustum comes back, world 0 stays the camera.
TEST_F(Effect13Test, StatesDisplaysAndRestore)
{
    writeSolidFont("FONT1", "AB");
    writeSolidFont("FONT2", "C");
    SmartPtr<Effect13> text = makeText(0);
    spy->name(text->fonts[0]->texture.get(), "font1");
    spy->name(text->fonts[1]->texture.get(), "font2");
    Matrix camera;
    camera.rotationY(0.3f);
    camera.setTranslation(1.0f, 2.0f, 3.0f);
    // A perspective camera and frustum are set first, so the test can check that the effect
    // restores them after drawing with its own projection.
    const Frustum perspective(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 500.0f, false);

    renderer->beginScene();
    renderer->setViewTransform(camera);
    renderer->setFrustum(perspective);
    text->clearText();
    text->drawText(0.1f, 0.1f, "AB", Color(1, 1, 1, 1), 0.2f);
    int from = spy->mark();
    text->render(nullptr, PASS_FRAME);
    const std::vector<std::string> states = spy->sequence(
        from, -1,
        {RendererRequest::RENDER_STATE, RendererRequest::TEXTURE_STATE, RendererRequest::DEFER_MODE,
         RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES, RendererRequest::CREATE});
    // The first seven filtered calls, in order, set up the text draw before anything is drawn.
    const std::vector<std::string> head(states.begin(), states.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"renderState LIGHTING=0", "renderState ALPHABLENDENABLE=1",
                                              "textureState 0 ALPHAOP=3", "renderState SRCBLEND=4",
                                              "renderState DESTBLEND=5", "renderState ZWRITEENABLE=0",
                                              "deferMode 0"}));
    // The last four calls undo the blend, alpha-op, z-write and defer settings.
    const std::vector<std::string> tail(states.end() - 4, states.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"textureState 0 ALPHAOP=1", "renderState ZWRITEENABLE=1",
                                              "renderState ALPHABLENDENABLE=0", "deferMode 1"}));
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1) << "FONT2 holds no glyph";
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}), (std::vector<std::string>{"setTexture 0 font1"}));
    // The changed FONT1 mesh gets a new display, created during this render.
    EXPECT_GT(spy->count(RendererRequest::CREATE, from), 0);
    const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(world.size(), 1u);
    // A single world transform is set, and it equals the camera matrix.
    EXPECT_TRUE(world[0].matrix.equals(camera));
    const std::vector<RendererSpy::Call> frusta = spy->find(RendererRequest::FRUSTUM, from);
    // Two frustum calls: an orthographic one for the text, then the saved perspective frustum
    // again.
    ASSERT_EQ(frusta.size(), 2u);
    EXPECT_TRUE(frusta[0].frustum.isOrthographic());
    EXPECT_EQ(frusta[1].frustum.left, perspective.left);
    EXPECT_EQ(frusta[1].frustum.far, perspective.far);
    EXPECT_TRUE(effectChecks::restored(renderer));

    // The same text again: no new display.
    from = spy->mark();
    text->render(nullptr, PASS_FRAME);
    // Unchanged text reuses the existing display: nothing is created, and the draw still happens.
    EXPECT_EQ(spy->count(RendererRequest::CREATE, from), 0);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
    // A new line in FONT2 only: FONT1 is cleared and keeps nothing to draw.
    text->clearText();
    text->drawText(0.1f, 0.1f, "C", Color(1, 1, 1, 1), 0.2f);
    from = spy->mark();
    // The layer pass draws as the frame pass does. Now only FONT2 has a glyph, so only its texture
    // is set.
    text->render(nullptr, PASS_LAYER);
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}), (std::vector<std::string>{"setTexture 0 font2"}));
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 1);
    // Only clearText: nothing drawn.
    text->clearText();
    from = spy->mark();
    text->render(nullptr, PASS_FRAME);
    // After clearText, no font has glyphs, so there are no draws.
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    renderer->endScene();
}

// A glyph at (x, y, size) covers, in view units, x - 0.5 + 0.5 size - 0.5 sx to that plus its
// width times sx across, and 0.5 - y down by size; the projection maps view units by 2.003.
TEST_F(Effect13Test, AGlyphCoversItsCellOnScreenInItsColor)
{
    useFrame(128, 96);
    writeSolidFont("FONT1", "AB");
    writeSolidFont("FONT2", "");
    SmartPtr<Effect13> text = makeText(0);
    // x 0.3, y 0.25, size 0.4 and sx 0.3 give left -0.15, right -0.15 + 0.96875 * 0.3 = 0.140625,
    // top 0.25 and bottom -0.15 in view units.
    const float x = 0.3f, y = 0.25f, size = 0.4f, sx = 0.75f * size;
    const float left = x - 0.5f + 0.5f * size - 0.5f * sx;
    const float right = left + (31.0f / 32) * sx;
    const float top = 0.5f - y;
    const float bottom = top - size;
    // Maps a view unit to a frame fraction: left -0.15 becomes (1 - 0.30045) / 2, about 0.35 of
    // the width. fy flips y because rows count downward.
    auto fx = [](float v) { return (v * 2.003f + 1.0f) * 0.5f; };
    auto fy = [](float v) { return (1.0f - v * 2.003f) * 0.5f; };
    const pixels::Rect glyph = pixels::fromFractions(fx(left), fy(top), fx(right), fy(bottom), width, height);

    startFrame();
    text->clearText();
    text->drawText(x, y, "A", Color(1.0f, 0.5f, 0.25f, 1.0f), size);
    text->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    // The glyph's interior, shrunk by 2 pixels, shows the white texture times the colour (255,
    // 127.5, 63.75) within 3.
    EXPECT_TRUE(pixels::meanNear(picture, width, glyph.grown(-2), 255, 127.5, 63.75, 3));
    // Beyond a 2-pixel margin around the glyph, the frame stays dark.
    EXPECT_TRUE(pixels::darkOutside(picture, width, height, glyph.grown(2)));

    // A clearText-only frame draws nothing.
    startFrame();
    text->clearText();
    text->render(nullptr, PASS_FRAME);
    // An empty rectangle excludes nothing, so the whole frame must be dark.
    EXPECT_TRUE(pixels::darkOutside(endFrame(), width, height, pixels::Rect{0, 0, 0, 0}));
}
