/*
 * Animates a terrain that follows the camera. The constructor fills the sine, tangent and colour
 * tables. init allocates the heights and the grid mesh, so it must run before render. update only
 * advances time and marks the heights stale. On a stale render, computeHeights derives five phases
 * from the time and samples noise over the 71 x 71 grid, offset by the camera's x and z.
 * updateMesh then rewrites positions, ramp colours and normals before the display is refreshed and
 * drawn under the camera.
 */
#include "effects/Effect14.h"

#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "effects/common/GridMesh.h"
#include "effects/common/PictureCubeMap.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <cmath>

namespace {

// The float nearest to pi: the sine table's range 2..4094 comes from it.
constexpr double kFloatPi = double(3.1415927f);
// 4096 / pi as a float: table steps per unit of the noise's coordinates.
constexpr float kStepsPerUnit = 1303.7972412109375f;
constexpr float kHeightScale = 40.0f;
constexpr float kColorHeight = 5.0f;

// trunc(v) as a table index: only its value modulo 4096 matters, so the truncation is taken
// of v modulo 4096 (exact), which no coordinate can make overflow. Not finite: 0.
std::uint32_t wrappedTrunc(float v)
{
    // The usual case: the truncation fits (a NaN fails the test).
    if (std::fabs(v) < 2147483648.0f)
        return std::uint32_t(std::int32_t(v));
    if (!std::isfinite(v))
        return 0;
    // fmod is exact and keeps v's sign, so the result lies within ±4095 and its low 12 bits give
    // the same table index as the full truncation taken modulo 2^32.
    return std::uint32_t(std::int32_t(std::fmod(double(v), 4096.0)));
}

} // namespace

Effect14::Effect14(Renderer* owner) : Effect(owner)
{
    for (int i = 0; i < TABLE_SIZE; ++i) {
        const double s = std::sin(2.0 * kFloatPi * double(i) / double(TABLE_SIZE));
        // This equals 2048 + trunc(2047 s), because truncation is symmetric about zero; for
        // example, i = 0 gives 2048. The values stay within 1..4095.
        sineTable[i] = 2048 - std::int32_t(-2047.0 * s);
        // The angle stays below pi / 2.15, which is less than pi / 2, so every entry is finite.
        // The entries rise from 0 at i = 0.
        const float t = float(4000.0 * std::tan(double(i) * kFloatPi / (2.15 * double(TABLE_SIZE))));
        tangentTable[i] = std::int32_t(t);
    }
    colorTable.setSize(TABLE_SIZE);
    for (int i = 0; i < TABLE_SIZE; ++i) {
        // A ramp from black towards (0.3, 0.8, 1) at the last entry, with alpha 1 throughout.
        const float f = float(i) / float(TABLE_SIZE);
        colorTable[i].set(0.3f * f, 0.8f * f, f, 1.0f);
    }
}

Effect14::~Effect14() = default;

void Effect14::init(const Vector& where)
{
    position = where;
    halfSizeX = halfSizeZ = 2500.0f;
    columns = rows = 70;
    // gridWidth equals columns + 1, so updateMesh's index j * gridWidth + i matches the mesh's
    // vertices one to one.
    gridWidth = gridHeight = 71;
    time = 0.0;
    heights.setSize(gridWidth * gridHeight);
    for (int i = 0; i < heights.getSize(); ++i)
        heights[i] = 0.0f;

    const int vertexCount = (columns + 1) * (rows + 1);
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->addTriangles(2 * columns * rows, false);
    mesh->addVertices(vertexCount, false);
    mesh->addNormals(vertexCount, false);
    mesh->addColors(vertexCount, false);
    GridMesh::writeTriangles(*mesh, columns, rows, true, true, nullptr);

    environment = PictureCubeMap::make(renderer, "FARBVERL2");

    heightsDirty = true;
    // The first mesh is built from all-zero heights and is flat; heightsDirty makes the first
    // render compute the real relief.
    updateMesh();
    mesh->createMeshDisplay(renderer, true);
}

void Effect14::update(double dt)
{
    if (!running)
        return;
    heightsDirty = true;
    time += dt;
}

std::int32_t Effect14::phaseOf(double t)
{
    // For example, t = 0.5 gives 64. The fmod over 2^32 and the casts wrap large times instead of
    // overflowing.
    const double steps = std::trunc(t * 128.0);
    if (!std::isfinite(steps))
        return 0;
    return std::int32_t(std::uint32_t(std::int64_t(std::fmod(steps, 4294967296.0))));
}

float Effect14::noise(float x, float y) const
{
    // For example, x = 1 gives 1303.797, which truncates to index 1303.
    const std::uint32_t xi = wrappedTrunc(x * kStepsPerUnit);
    const std::uint32_t yi = wrappedTrunc(y * kStepsPerUnit);
    // Unsigned sums wrap where the signed ones would overflow; the low 12 bits agree.
    const auto at = [](const std::int32_t* table, std::uint32_t i) { return table[i & TABLE_MASK]; };
    const auto u = [](std::int32_t v) { return std::uint32_t(v); };

    // Each term reads the tables at a different multiple of the phase and of the coordinates. t1
    // is weighted by 1/4 and t2 by 1/2, and the summed integers are scaled down by 7168.
    const std::int32_t a = at(sineTable, u(phase5) + 17u * yi);
    const std::int32_t t1 = at(tangentTable, u(at(sineTable, u(a) + u(phase7) + 3u * xi))) >> 2;
    const std::uint32_t b = u(at(sineTable, u(phase11) + 3u * xi)) + u(phase3) + 7u * yi;
    const std::int32_t t2 = at(tangentTable, u(at(sineTable, b))) >> 1;
    const std::int32_t t3 = at(tangentTable, u(at(sineTable, u(phase1) + 5u * xi)));
    return float(t1 + t2 + t3) / 7168.0f;
}

void Effect14::updateHeights() { computeHeights(renderer->getViewTransform().getTranslation()); }

void Effect14::computeHeights(const Vector& viewTranslation)
{
    const std::int32_t p = phaseOf(time);
    // The multiplication is done in unsigned arithmetic so that a large phase wraps instead of
    // causing signed overflow.
    const auto times = [p](std::uint32_t k) { return std::int32_t(std::uint32_t(p) * k); };
    phase1 = p;
    phase5 = times(5);
    phase3 = times(3);
    phase7 = times(7);
    phase11 = times(11);

    // The offset is the camera's position in terrain widths; for example, camera x = 5000 gives ox
    // = 1. Grid samples are 1/71 apart, so the relief slides under the camera while render keeps
    // the mesh centred on it.
    const float ox = viewTranslation.x / (2.0f * halfSizeX);
    const float oz = viewTranslation.z / (2.0f * halfSizeZ);
    for (int j = 0; j < gridHeight; ++j)
        for (int i = 0; i < gridWidth; ++i)
            heights[j * gridWidth + i] =
                noise(float(i) / float(gridWidth) + ox, float(j) / float(gridHeight) + oz);
}

int Effect14::colorIndex(float height, float distance, float halfSize)
{
    const float hc = height < 0.0f ? 0.0f : (height > kColorHeight ? kColorHeight : height);
    float fade = 1.0f - distance / halfSize;
    // Also catches a distance that is not a number.
    if (!(fade > 0.0f))
        fade = 0.0f;
    // Example: height 2.5 at distance 1250 with halfSize 2500 gives fade 0.5, and 0.5 x 2.5 x 4095
    // / 5 = 1023.75, so index 1023. The largest index is 4095, at distance 0 and height 5 or more.
    return int(fade * hc * 4095.0f / kColorHeight);
}

void Effect14::updateMesh() { updateMesh(renderer->getViewTransform().getTranslation().y); }

void Effect14::updateMesh(float viewerHeight)
{
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const float h = heights[j * gridWidth + i];
            const float x = 2.0f * halfSizeX * float(i) / float(columns) - halfSizeX;
            const float y = kHeightScale * h;
            const float z = 2.0f * halfSizeZ * float(j) / float(rows) - halfSizeZ;
            const int v = j * (columns + 1) + i;
            mesh->getVertex(v).set(x, y, z);
            const float distance = mathSqrt(x * x + (y + viewerHeight) * (y + viewerHeight) + z * z);
            // The fade uses halfSizeX for both axes.
            mesh->getColor(v).set(colorTable[colorIndex(h, distance, halfSizeX)]);
        }
    mesh->generateNormals();
}

void Effect14::render(EngineObject*, int pass)
{
    // The pass must equal one of the two values exactly.
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    renderer->setDeferMode(0);
    // Heights are recomputed at most once per update, even when both the frame and the layer pass
    // render.
    if (heightsDirty) {
        updateHeights();
        heightsDirty = false;
        updateMesh();
        mesh->updateMeshDisplay(true, true, false, true);
    }
    renderer->setTexture(0, environment.get());
    const Vector view = renderer->getViewTransform().getTranslation();
    // The mesh takes x and z from the camera and y only from position.
    renderer->setObjectTransform(Matrix(Vector(view.x, 0.0f, view.z) + position), 0);
    mesh->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
