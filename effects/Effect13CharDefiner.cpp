/*
 * Builds and draws the glyphs of one bitmap font. readCharacterMap fills the shared character
 * table, one entry per code, pointing each entry at its cell in this font's image; for
 * proportional fonts, measureInk and inkColumn find each glyph's ink extent. addGlyph only appends
 * textured quads to the font's mesh, so the mesh grows until clear empties it. draw renders the
 * mesh with the font texture and rebuilds its display only after clear or addGlyph has changed it.
 */
#include "effects/Effect13CharDefiner.h"

#include "core/Color.h"
#include "core/Image.h"
#include "core/Matrix.h"
#include "effects/common/MeshQuad.h"
#include "render/Renderer.h"

Effect13CharDefiner::Effect13CharDefiner(const SmartPtr<Texture>& fontTexture, int width, int height)
    : texture(fontTexture), mesh(new Mesh()), cellWidth(width), cellHeight(height)
{
    // One material and one texture-coordinate set; clear and addGlyph address set 0 directly.
    mesh->setMaterialCount(1);
    mesh->setTextureSetCount(1);
}

Effect13CharDefiner::~Effect13CharDefiner() = default;

int Effect13CharDefiner::cellCount(int imageWidth, int imageHeight, int width, int height)
{
    if (width < 1 || height < 1 || imageWidth < 1 || imageHeight < 1)
        return 0;
    // Partial cells at the right and bottom edges are dropped by the integer divisions; for
    // example, a 250 x 130 image with 16 x 16 cells gives 15 x 8 = 120 cells.
    return (imageWidth / width) * (imageHeight / height);
}

const Image* Effect13CharDefiner::image() const
{
    if (!texture)
        return nullptr;
    return texture->getImage(0).get();
}

bool Effect13CharDefiner::inkColumn(const Image& picture, int x, int y0) const
{
    const std::uint32_t* pixels = picture.getPixels();
    const int w = picture.getWidth();
    // Reads cellHeight pixels down from y0. The caller keeps x and these rows inside the image,
    // which cellCount's whole cells ensure.
    for (int y = y0; y < y0 + cellHeight; ++y) {
        const std::uint32_t p = pixels[y * w + x];
        // The low three bytes are treated as red, green and blue, and the top byte is ignored. For
        // example, (60, 60, 60) has a mean of 60, which is above INK_LEVEL, so it counts as ink.
        const int sum = int((p >> 16) & 0xFFu) + int((p >> 8) & 0xFFu) + int(p & 0xFFu);
        if (sum / 3 > INK_LEVEL)
            return true;
    }
    return false;
}

void Effect13CharDefiner::measureInk(const Image& picture, int column, int row, float& left, float& width) const
{
    const int x0 = column * cellWidth;
    const int y0 = row * cellHeight;
    int leftInk = x0;
    for (int x = x0; x < x0 + cellWidth; ++x) {
        if (inkColumn(picture, x, y0)) {
            leftInk = x;
            break;
        }
    }
    // The cell's last column is never taken as the right edge.
    int rightInk = x0 + cellWidth - 2;
    // The right scan stops at the left ink column, so the width is at least 1 pixel. For example,
    // with 16-pixel cells and ink in columns 3..10 of the cell, left is 3/16 = 0.1875 and width is
    // 8/16 = 0.5.
    for (int x = x0 + cellWidth - 2; x >= leftInk; --x) {
        if (inkColumn(picture, x, y0)) {
            rightInk = x;
            break;
        }
    }
    left = float(leftInk - x0) / float(cellWidth);
    width = float(rightInk - leftInk + 1) / float(cellWidth);
}

void Effect13CharDefiner::readCharacterMap(const unsigned char* bytes, int length, const Image* picture,
                                           bool proportional, Array<Effect13Char>& table)
{
    if (!bytes || length <= 0)
        return;
    const bool hasPicture = picture && !picture->isEmpty();
    const int cells =
        hasPicture ? cellCount(picture->getWidth(), picture->getHeight(), cellWidth, cellHeight) : 0;
    if (cells == 0)
        return;
    // At least 1 here, because a nonzero cell count needs an image at least one cell wide.
    const int columns = picture->getWidth() / cellWidth;
    // A map longer than the image has cells would describe cells outside it.
    const int described = length < cells ? length : cells;
    for (int i = 0; i < described; ++i) {
        const int code = bytes[i];
        // Codes outside the table are skipped. When a code appears twice in the map, the later
        // byte's cell replaces the earlier one.
        if (code >= table.getSize())
            continue;
        Effect13Char& entry = table[code];
        entry.font = this;
        entry.defined = true;
        // Cells are counted row by row. For example, with 16 columns, byte 37 names column 5, row
        // 2.
        entry.column = i % columns;
        entry.row = i / columns;
        entry.top = 0.0f;
        entry.height = 1.0f;
        if (!proportional) {
            entry.left = 0.0f;
            entry.width = 1.0f;
        } else if (code == ' ') {
            entry.left = 0.0f;
            entry.width = 0.7f;
        } else {
            measureInk(*picture, entry.column, entry.row, entry.left, entry.width);
        }
    }
}

void Effect13CharDefiner::clear()
{
    mesh->setTriangleCount(0);
    mesh->setVertexCount(0);
    mesh->setNormalCount(0);
    mesh->setColorCount(0);
    mesh->getTextureTriangleSet(0)->triangles.setSize(0);
    mesh->getTextureVertexSet(0)->vertices.setSize(0);
    mesh->resetBases();
    dirty = true;
}

void Effect13CharDefiner::addGlyph(const Effect13Char& entry, const Matrix& placement, const Color& color)
{
    MeshQuad quad;
    // The quad spans the unit cell centred on the origin, cut to the ink extent; for example, left
    // 0.25 and width 0.5 give x from -0.25 to 0.25.
    const float x0 = entry.left - 0.5f;
    const float x1 = entry.left - 0.5f + entry.width;
    quad.corners[0].set(x0, 0.5f, 0.0f);
    quad.corners[1].set(x1, 0.5f, 0.0f);
    quad.corners[2].set(x1, -0.5f, 0.0f);
    quad.corners[3].set(x0, -0.5f, 0.0f);
    for (Vector& corner : quad.corners)
        corner.transformPoint(placement);

    // Texel centres of the cell's edges; the far edges stop just short of the next cell.
    const Image* picture = image();
    // Without a picture, dividing by 1 keeps the coordinates finite.
    const float w = picture && picture->getWidth() > 0 ? float(picture->getWidth()) : 1.0f;
    const float h = picture && picture->getHeight() > 0 ? float(picture->getHeight()) : 1.0f;
    // Example: column 3, left 0, 16-pixel cells and a 256-wide image give uLeft = 48.5 / 256; with
    // width 1, uRight = (3.99 x 16 + 0.5) / 256 = 64.34 / 256.
    const float uLeft = ((float(entry.column) + entry.left) * float(cellWidth) + 0.5f) / w;
    const float uRight = ((float(entry.column) + entry.left + 0.99f * entry.width) * float(cellWidth) + 0.5f) / w;
    const float vTop = ((float(entry.row) + entry.top) * float(cellHeight) + 0.5f) / h;
    const float vBottom = ((float(entry.row) + entry.top + 0.99f * entry.height) * float(cellHeight) + 0.5f) / h;
    const float u[4] = {uLeft, uRight, uRight, uLeft};
    const float v[4] = {vTop, vTop, vBottom, vBottom};
    for (int k = 0; k < 4; ++k) {
        quad.u[k] = u[k];
        quad.v[k] = v[k];
    }
    quad.color.set(color);
    quad.appendTo(*mesh);
    dirty = true;
}

void Effect13CharDefiner::draw(Renderer* renderer)
{
    // An empty mesh returns before dirty is cleared, so the display is made at the first draw that
    // has glyphs.
    if (mesh->getVertexCount() == 0)
        return;
    if (dirty) {
        dirty = false;
        mesh->createMeshDisplay(renderer, false);
    }
    // The texture is bound just before rendering, because each font draws with its own texture on
    // stage 0.
    renderer->setTexture(0, texture.get());
    mesh->renderMeshDisplay();
}
