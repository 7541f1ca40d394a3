/*
 * presentGlyphs fixes the glyph order and node names. glyphMesh turns one character into
 * pixel-font blocks, and presentFontText wraps each mesh in a named Transform placed along x. The
 * first glyph defines the shared material that every later glyph reuses by name, so the list order
 * shapes the output.
 */
#include "tools/datagen/PresentFont.h"

#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PixelBlocks.h"
#include "tools/datagen/VrmlWriter.h"

namespace {

VrmlMeshDesc glyphMesh(char c)
{
    VrmlMeshDesc mesh;
    // Depth is centred on the node, and x and y start at 0, so the cell's bottom left sits at the
    // node's origin.
    PixelBlocks::addGlyph(mesh, c, 0.0f, 0.0f, kPresentPixel, -0.5f * kPresentDepth, 0.5f * kPresentDepth);
    return mesh;
}

} // namespace

const std::vector<PresentGlyph>& presentGlyphs()
{
    // Built once on the first call and kept for the rest of the program: 26 letters, then 10
    // digits, then 8 signs, 44 entries.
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
        // The i + 1 keeps glyph 0 off the origin: with spacing 6, "A" stands at x = 6 and "B" at x
        // = 12.
        vrml.field("translation", VrmlVec3{float(i + 1) * kPresentSpacing, 0.0f, 0.0f});
        vrml.beginChildren();
        vrml.beginNode("Shape");
        vrml.beginNodeField("appearance", "Appearance");
        // Only the first glyph writes the GlyphPaint definition; later glyphs refer back to it
        // with USE, which needs the definition earlier in the text.
        if (i == 0)
            vrml.material(paint, "GlyphPaint");
        else
            vrml.use("material", "GlyphPaint");
        vrml.endNode();
        // Each mesh takes its glyph's name plus "-FACES", e.g. "_COMMA-FACES".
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
