/*
 * Builds a relief of boxes from a picture, one box per pixel, laid on a grid centred on the
 * origin. Each box's height comes from the pixel's top byte and its colour from the other three
 * bytes. init makes the mesh and its display once with every box at height 1; applyImage then
 * moves the vertices, sets the colours and marks the display to be rebuilt at the next drawing
 * pass. update advances the clock and a turn matrix from the effect's z position, and drawMatrix
 * adds a pulsing vertical scale and the position. The relief is drawn additively without depth
 * writes in the frame, mirror and layer passes, and plainly in the glow pass.
 */
#include "effects/Effect5.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"

namespace {

constexpr int kBoxVertices = 8;
constexpr int kBoxTriangles = 12;

// Corners of a box as (x step, top, z step): the bottom four go round, the top four above them.
const int kCorners[kBoxVertices][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                       {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
// Two triangles per face, six faces, indexed into kCorners.
const int kTriangles[kBoxTriangles][3] = {{0, 1, 2}, {2, 3, 0}, {6, 5, 4}, {4, 7, 6}, {5, 1, 0}, {0, 4, 5},
                                          {6, 2, 1}, {1, 5, 6}, {7, 3, 2}, {2, 6, 7}, {4, 0, 3}, {3, 7, 4}};

// A picture counts only with a non-zero size and pixel data.
bool usable(const SmartPtr<Image>& image)
{
    return image && image->getWidth() > 0 && image->getHeight() > 0 && image->getPixels();
}

} // namespace

Effect5::Effect5(Renderer* owner) : Effect(owner) {}

Effect5::~Effect5() = default;

void Effect5::init(SmartPtr<Image> source)
{
    transform.setIdentity();
    cellWidth = cellDepth = 11.0f;
    time = 0.0;
    image = source;
    // Dropped before the checks, so a failed init leaves no mesh and render draws nothing.
    mesh.release();
    displayDirty = false;
    // A missing picture: nothing to build, and an empty mesh has no display to make.
    if (!usable(image))
        return;

    mesh = new Mesh();
    mesh->addMaterials(1);
    mesh->getMaterial(0).lighting = true;
    mesh->getMaterial(0).twoSided = false;

    const int w = image->getWidth(), h = image->getHeight();
    // Example: a 4 by 3 picture gives 12 boxes, 144 triangles, 96 vertices and normals, and 12
    // colours.
    const int boxes = w * h;
    mesh->addTriangles(kBoxTriangles * boxes, false);
    mesh->addVertices(kBoxVertices * boxes, false);
    mesh->addNormals(kBoxVertices * boxes, false);
    // One colour per box, shared by all three corners of each of its triangles.
    mesh->addColors(boxes, false);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int b = j * w + i;
            // Height 1 for now; applyImage sets the real heights once the triangles exist.
            layBox(i, j, 1.0f);
            for (int t = 0; t < kBoxTriangles; ++t)
                mesh->getTriangle(kBoxTriangles * b + t)
                    .setVertices(kBoxVertices * b + kTriangles[t][0], kBoxVertices * b + kTriangles[t][1],
                                 kBoxVertices * b + kTriangles[t][2])
                    .normalsFromVertices()
                    .setColors(b, b, b)
                    .setMaterial(0);
            mesh->getColor(b).set(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    mesh->generateNormals();
    mesh->createMeshDisplay(renderer, false);
    // Heights and colours come from the picture; the display built just above is rebuilt at the
    // first drawing pass.
    applyImage();
}

void Effect5::layBox(int i, int j, float h)
{
    const int w = image->getWidth(), rows = image->getHeight();
    // Centred grid: with w 4 and cellWidth 11, box 0 starts at x -22 and box 3 ends at 22.
    const float x0 = float(i) * cellWidth - float(w) * cellWidth / 2.0f;
    const float z0 = float(j) * cellDepth - float(rows) * cellDepth / 2.0f;
    const int first = kBoxVertices * (j * w + i);
    // Top corners sit at h and bottom corners at -h, so every box is 2h tall and centred on y 0.
    for (int k = 0; k < kBoxVertices; ++k)
        mesh->getVertex(first + k)
            .set(x0 + float(kCorners[k][0]) * cellWidth, kCorners[k][1] ? h : -h, z0 + float(kCorners[k][2]) * cellDepth);
}

void Effect5::applyImage()
{
    if (!mesh || !usable(image))
        return;
    const int w = image->getWidth(), h = image->getHeight();
    const std::uint32_t* pixels = image->getPixels();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Example: a top byte of 255 gives h 170, a box 340 tall.
            const std::uint32_t p = pixels[j * w + i];
            // The faces keep their directions, so init's normals stay right.
            layBox(i, j, float(p >> 24) / 1.5f);
            mesh->getColor(j * w + i)
                .set(float((p >> 16) & 255u) / 255.0f, float((p >> 8) & 255u) / 255.0f, float(p & 255u) / 255.0f, 1.0f);
        }
    }
    displayDirty = true;
}

// Ranges from 0.15 to 0.95 as z and time change.
float Effect5::pulse(float z, float t) { return 0.4f * mathSin(z / 100.0f + 1.33f * t) + 0.55f; }

Matrix Effect5::turn(float z, float t)
{
    Matrix x, y;
    x.rotationX(z / 200.0f - t * 77.0f / 155.0f * 0.5f);
    y.rotationY(z / 200.0f - t * 99.0f / 155.0f * 0.5f);
    return x * y;
}

Matrix Effect5::drawMatrix() const
{
    Matrix m;
    // The pulse scales y only and is multiplied in ahead of transform.
    m.m[1][1] = pulse(position.z, float(time));
    m = m * transform;
    // Position is added to the translation after the product, so it is neither scaled nor turned.
    m.setTranslation(m.getTranslation() + position);
    return m;
}

void Effect5::update(double dt)
{
    if (!running)
        return;
    time += dt;
    transform = turn(position.z, float(time));
}

void Effect5::render(EngineObject*, int pass)
{
    if (!running || !mesh)
        return;
    if (pass == PASS_FRAME || pass == PASS_MIRROR || pass == PASS_LAYER) {
        renderer->setObjectTransform(drawMatrix(), 0);
        // The rebuild that applyImage asked for happens here, inside a drawing pass.
        if (displayDirty) {
            mesh->createMeshDisplay(renderer, false);
            displayDirty = false;
        }
        renderer->setTexture(0, nullptr);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
        renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
        renderer->setDeferMode(0);
        mesh->renderMeshDisplay();
        // After the draw: depth writes back on, depth test less-or-equal, blending off and
        // deferral back on.
        renderer->setRenderState(RS_ZWRITEENABLE, 1);
        renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        renderer->setDeferMode(1);
    } else if (pass == PASS_GLOW) {
        // The glow source takes the relief as the caller's states leave it, from the display
        // as last sent.
        renderer->setObjectTransform(drawMatrix(), 0);
        renderer->setTexture(0, nullptr);
        mesh->renderMeshDisplay();
    }
}
