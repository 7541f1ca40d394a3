/*
 * Keeps a list of fonts and one 256-entry character table that the fonts fill from their character
 * maps during init. drawText turns each character of a line into a placement matrix. drawChar
 * hands that matrix to the font that defined the code, which adds a quad to its mesh. render draws
 * every font's mesh in screen space with alpha blending and then restores the states. Quads
 * accumulate across calls, so clearText has to run before a frame's drawText calls.
 */
#include "effects/Effect13.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/Matrix.h"
#include "core/wFile.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>
#include <vector>

Effect13::Effect13(Renderer* owner) : Effect(owner), screen(owner)
{
    // The table is sized at construction so every 8-bit code can be indexed before any font loads.
    characters.setSize(CODE_COUNT);
}

Effect13::~Effect13() = default;

void Effect13::init(bool proportionalGlyphs, int fontSet)
{
    proportional = proportionalGlyphs;
    time = 0.0;
    if (fontSet == 0) {
        addTextureAndRelocAndCharSize("FONT1", 32, 32);
        addTextureAndRelocAndCharSize("FONT2", 32, 32);
    } else {
        // The 5 x 5 fonts are always laid out as whole cells.
        proportional = false;
        addTextureAndRelocAndCharSize(fontSet == 1 ? "FONTB32x32" : "FONTA32x32", 5, 5);
    }
    spacing = 0.0625f;
}

void Effect13::addTextureAndRelocAndCharSize(const String& name, int cellWidth, int cellHeight)
{
    // The texture is requested as colour and alpha pictures joined by "+".
    SmartPtr<Texture> texture = RM_Texture::global().getTexture(name + "+" + name + "Alpha");
    SmartPtr<Effect13CharDefiner> font = new Effect13CharDefiner(texture, cellWidth, cellHeight);
    // The font is listed before its map is read, so it stays in the list and is drawn even when
    // its map fails.
    fonts.add(font);

    bool exists = false;
    const String path = makePath(name, "rlc", "misc", &exists);
    if (!exists) {
        fatalError(String("Effect13::addTextureAndRelocAndCharSize - ") + fileNotFoundText(name, path, "misc"));
        return;
    }
    wFile file;
    file.open(path, false);
    // Bytes past the image's cells describe nothing: they are not read.
    const Image* picture = font->image();
    const int cells = picture ? Effect13CharDefiner::cellCount(picture->getWidth(), picture->getHeight(),
                                                               cellWidth, cellHeight)
                              : 0;
    // One byte per cell is read: the file size, capped at the image's cell count.
    const unsigned length = std::min(file.size(), unsigned(cells));
    if (length == 0)
        return;
    std::vector<unsigned char> bytes(length);
    file.read(bytes.data(), length);
    file.close();
    // Entries are written into the shared table, so a code listed again replaces the earlier
    // font's entry.
    font->readCharacterMap(bytes.data(), int(length), picture, proportional, characters);
}

void Effect13::clearText()
{
    for (SmartPtr<Effect13CharDefiner>& font : fonts)
        font->clear();
}

void Effect13::drawText(float x, float y, const String& text, const Color& color, float size)
{
    // Cells are 3/4 as wide as high: size 0.1 gives a width of 0.075.
    const float sx = size * 480.0f / 640.0f;
    // These convert top-left screen fractions to centred coordinates. With x = 0, y = 0 and size
    // 0.1: penX = -0.45 and penY = 0.45, the centre of the first cell.
    float penX = x - 0.5f + 0.5f * size;
    const float penY = 0.5f - y - 0.5f * size;
    float lastAdvance = 0.0f;
    float lastLeft = 0.0f;
    const float undefinedWidth = characters['A'].width;
    for (int i = 0; i < text.getLength(); ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        const Effect13Char& entry = characters[code];
        const float advance = (entry.defined ? entry.width : undefinedWidth) + spacing;
        const float left = entry.defined ? entry.left : 0.0f;
        // The pen moves by the previous advance plus the previous left edge, minus this glyph's
        // left edge. With a previous width of 0.5, spacing 0.0625, previous left 0.2 and this left
        // 0.1, it moves 0.6625 cell widths.
        penX += sx * (lastAdvance + lastLeft - left);
        Matrix placement;
        // The unit cell is scaled to sx wide and size high.
        placement.m[0][0] = sx;
        placement.m[1][1] = size;
        placement.setTranslation(penX, penY, 0.0f);
        drawChar(placement, code, color);
        lastAdvance = advance;
        lastLeft = left;
    }
}

void Effect13::drawChar(const Matrix& placement, int code, const Color& color)
{
    // Out-of-range codes and spaces add no quad; a space still advances in drawText.
    if (code == ' ' || code < 0 || code >= characters.getSize())
        return;
    const Effect13Char& entry = characters[code];
    if (!entry.defined || !entry.font)
        return;
    entry.font->addGlyph(entry, placement, color);
}

void Effect13::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER))
        return;
    // The glyphs are given in view space: world 0 is the camera.
    screen.beginAtCamera();
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // Modulate makes the glyph's alpha the texture alpha times the quad colour's alpha; it is set
    // back to select-arg-1 afterwards.
    renderer->setTextureState(0, TSS_ALPHAOP, TOP_MODULATE);
    renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    for (SmartPtr<Effect13CharDefiner>& font : fonts)
        font->draw(renderer);
    renderer->setTextureState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    screen.restoreFrustum();
}
