#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "effects/Effect13Char.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

class Color;
class Image;
class Matrix;
class Renderer;

// One bitmap font of the text effect: a texture holding a grid of equal cells, one glyph per
// cell, and the mesh its characters are appended to each frame.
class Effect13CharDefiner : public Object {
public:
    // A pixel is ink when the mean of its red, green and blue exceeds this.
    enum { INK_LEVEL = 50 };

    // texture may be null (no font picture): the font then defines no characters.
    Effect13CharDefiner(const SmartPtr<Texture>& texture, int cellWidth, int cellHeight);
    ~Effect13CharDefiner() override;

    // Cells of an image of that size, row by row; 0 for a cell size below 1.
    static int cellCount(int imageWidth, int imageHeight, int cellWidth, int cellHeight);

    // Reads a character map: byte i names the code of cell i of the image (column i mod n,
    // row i div n, n = image width div cellWidth). Each named code's table entry is defined
    // from this font: whole cells, or, when proportional, the ink extent measured in the
    // cell (a space is 0.7 wide). Bytes past the image's cells are ignored. The table holds
    // an entry for every 8-bit code.
    void readCharacterMap(const unsigned char* bytes, int length, const Image* image, bool proportional,
                          Array<Effect13Char>& table);

    // The ink extent of cell (column, row): left edge and width in cell widths. A cell
    // without ink gives left 0 and width (cellWidth - 1) / cellWidth.
    void measureInk(const Image& image, int column, int row, float& left, float& width) const;

    // Empties the mesh (keeping its storage) and marks it changed.
    void clear();
    // Appends the glyph of an entry: the unit cell placed by placement, textured from the
    // entry's cell, in one colour.
    void addGlyph(const Effect13Char& entry, const Matrix& placement, const Color& color);
    // Draws the mesh with the font texture on stage 0 when it holds anything; a changed mesh
    // gets a new display first.
    void draw(Renderer* renderer);

    // The font picture as loaded (null without a texture).
    const Image* image() const;

    SmartPtr<Texture> texture;
    SmartPtr<Mesh> mesh;
    // The mesh changed since its display was made.
    bool dirty = false;
    std::int32_t cellWidth;
    std::int32_t cellHeight;

private:
    bool inkColumn(const Image& image, int x, int y0) const;
};
