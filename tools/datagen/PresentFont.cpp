#include "tools/datagen/PresentFont.h"

#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

namespace {

// Box sides as corner quadruples, counter-clockwise seen from outside (corners 0-3 at the
// front, z = max, and 4-7 behind them).
const int kSides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};

void addBlock(VrmlMeshDesc& mesh, float x0, float y0, float x1, float y1)
{
    const float z0 = -0.5f * presentDepth, z1 = 0.5f * presentDepth;
    const int base = static_cast<int>(mesh.points.size());
    const VrmlVec3 corners[8] = {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
                                 {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
    mesh.points.insert(mesh.points.end(), corners, corners + 8);
    for (const auto& side : kSides)
        mesh.triangles.insert(mesh.triangles.end(), {base + side[0], base + side[1], base + side[2], base + side[2],
                                                     base + side[3], base + side[0]});
}

// The glyph's lit pixels, one block per run of a row; row 0 of the pixel font is the top.
VrmlMeshDesc glyphMesh(char c)
{
    VrmlMeshDesc mesh;
    for (int y = 0; y < PixelFont::tallHeight; ++y) {
        const float top = float(PixelFont::tallHeight - y) * presentPixel;
        int x = 0;
        while (x < PixelFont::width) {
            if (!PixelFont::tallPixel(c, x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < PixelFont::width && PixelFont::tallPixel(c, x, y))
                ++x;
            addBlock(mesh, float(start) * presentPixel, top - presentPixel, float(x) * presentPixel, top);
        }
    }
    return mesh;
}

} // namespace

const std::vector<PresentGlyph>& presentGlyphs()
{
    static const std::vector<PresentGlyph> glyphs = [] {
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                              "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        static const char* const digits[] = {"_0", "_1", "_2", "_3", "_4", "_5", "_6", "_7", "_8", "_9"};
        std::vector<PresentGlyph> out;
        for (int i = 0; i < 26; ++i)
            out.push_back({char('A' + i), letters[i]});
        for (int i = 0; i < 10; ++i)
            out.push_back({char('0' + i), digits[i]});
        const PresentGlyph signs[] = {{'(', "_AUF"},           {')', "_ZU"},
                                      {',', "_COMMA"},         {'.', "_POINT"},
                                      {'?', "_FRAGEZEICHEN"},  {'!', "_AUSRUFEZEICHEN"},
                                      {'+', "_PLUS"},          {'-', "_MINUS"}};
        out.insert(out.end(), signs, signs + 8);
        return out;
    }();
    return glyphs;
}

std::string presentFontText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in 3D font: the pixel font's glyphs as blocks.");
    VrmlMaterialDesc paint;
    paint.diffuseColor = {0.9f, 0.8f, 0.3f};
    paint.emissiveColor = {0.9f, 0.8f, 0.3f};
    paint.ambientIntensity = 1.0f;
    const std::vector<PresentGlyph>& glyphs = presentGlyphs();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        vrml.beginNode("Transform", glyphs[i].name);
        vrml.field("translation", VrmlVec3{float(i + 1) * presentSpacing, 0.0f, 0.0f});
        vrml.beginChildren();
        vrml.beginNode("Shape");
        vrml.beginNodeField("appearance", "Appearance");
        if (i == 0)
            vrml.material(paint, "GlyphPaint");
        else
            vrml.use("material", "GlyphPaint");
        vrml.endNode();
        vrml.indexedFaceSet(glyphMesh(glyphs[i].character), std::string(glyphs[i].name) + "-FACES");
        vrml.endNode();
        vrml.endChildren();
        vrml.endNode();
    }
    return vrml.text();
}

bool writePresentFont(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(presentFontText());
}
