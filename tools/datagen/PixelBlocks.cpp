/*
 * Blocks are appended to a VrmlMeshDesc, and each box's triangles index only its own eight new
 * corners. addBox and addGlyph can therefore be called any number of times on one mesh without
 * touching earlier geometry.
 */
#include "tools/datagen/PixelBlocks.h"

#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

namespace {

// Box sides as corner quadruples, counter-clockwise seen from outside.
const int kSides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};

} // namespace

void PixelBlocks::addBox(VrmlMeshDesc& mesh, float x0, float y0, float x1, float y1, float z0, float z1)
{
    // New indices are offset by the point count before the append, since the mesh may already hold
    // other boxes.
    const int base = static_cast<int>(mesh.points.size());
    const VrmlVec3 corners[8] = {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
                                 {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
    mesh.points.insert(mesh.points.end(), corners, corners + 8);
    for (const auto& side : kSides)
        mesh.triangles.insert(mesh.triangles.end(), {base + side[0], base + side[1], base + side[2], base + side[2],
                                                     base + side[3], base + side[0]});
}

void PixelBlocks::addGlyph(VrmlMeshDesc& mesh, int code, float left, float bottom, float pixel, float z0, float z1)
{
    // Row 0 of the pixel font is the top.
    for (int y = 0; y < PixelFont::kTallHeight; ++y) {
        // Font rows count from the top, so they are flipped. Example: pixel 0.6 and row 0 give top
        // 4.2, a box from bottom + 3.6 to bottom + 4.2.
        const float top = float(PixelFont::kTallHeight - y) * pixel;
        int x = 0;
        while (x < PixelFont::kWidth) {
            if (!PixelFont::tallPixel(code, x, y)) {
                ++x;
                continue;
            }
            // Consecutive lit pixels merge into one box: a row lit in columns 0, 1, 3 and 4 yields
            // boxes over columns 0..2 and 3..5.
            const int start = x;
            while (x < PixelFont::kWidth && PixelFont::tallPixel(code, x, y))
                ++x;
            addBox(mesh, left + float(start) * pixel, bottom + (top - pixel), left + float(x) * pixel, bottom + top, z0, z1);
        }
    }
}
