/*
 * Implements the rope trails. createBuffers sizes a dynamic vertex buffer and a 16-bit index
 * buffer from the trail count and the device caps, then writes the link indices once. Each pass-1
 * render asks the subclass for the heads, runs one rope step over all trails together and copies
 * every point into the vertex buffer before drawing indexed lines. The static helpers hold the
 * arithmetic for counts, indices, rope motion and colour. The constructor builds pointColors,
 * which fillVertices indexes by the point's position in its trail, so every trail shares the same
 * fade.
 */
#include "effects/common/LineTrails.h"

#include "core/Color.h"
#include "core/MathHelpers.h"
#include "effects/common/EffectStates.h"
#include "render/IndexBuffer.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// How far each point of a new trail may lie from its head along each axis.
constexpr float kScatter = 50.0f;
} // namespace

int LineTrails::limitedVertexCount(int trailCount, int linkCount, int maxVertexIndex)
{
    // Example: 100 trails of 20 links want 2100 vertices, and a maxVertexIndex of 1000 cuts this
    // to 1000. The 65535 cap keeps every index that lineIndices keeps within 16 bits.
    return std::min(trailCount * (linkCount + 1), std::min(65535, maxVertexIndex));
}

int LineTrails::limitedLineCount(int trailCount, int linkCount, int maxPrimitiveCount)
{
    // Example: 100 trails of 20 links make 2000 lines, and a maxPrimitiveCount of 1500 keeps only
    // the first 1500, so the last trails are not drawn.
    return std::min(trailCount * linkCount, maxPrimitiveCount);
}

std::vector<int> LineTrails::lineIndices(int trailCount, int linkCount, int vertexCount, int lineCount)
{
    std::vector<int> indices;
    // Negative counts are clamped to zero before the size_t conversion.
    indices.reserve(size_t(std::max(lineCount, 0)) * 2);
    int written = 0;
    for (int t = 0; t < trailCount && written < lineCount; ++t) {
        const int base = t * (linkCount + 1);
        for (int j = 0; j < linkCount && written < lineCount; ++j, ++written) {
            // A link is kept only when both of its ends are below vertexCount; otherwise it
            // becomes the zero-length line (0, 0), so the indices after it keep their places.
            // Example: vertexCount 1000 and linkCount 20 give trail 47 the base 987, and its link
            // 12, (999, 1000), becomes (0, 0).
            const bool inside = base + j + 1 < vertexCount;
            indices.push_back(inside ? base + j : 0);
            indices.push_back(inside ? base + j + 1 : 0);
        }
    }
    return indices;
}

namespace {

// Normalises (x, y, z) in place as Vector::normalize does (a length below 1e-7 gives straight
// up), on plain floats: the rope step runs some ten thousand times a frame.
inline void normalise(float& x, float& y, float& z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    if (l < 1e-7f) {
        x = 0.0f, y = 1.0f, z = 0.0f;
        return;
    }
    x /= l, y /= l, z /= l;
}

} // namespace

void LineTrails::ropeStep(Vector* points, int count, const Vector& head, float stiffness, float linkLength)
{
    // A single trail is the one-element case: the address of the local pointer serves as the trail
    // array.
    ropeSteps(&points, &head, 1, count, stiffness, linkLength);
}

void LineTrails::ropeSteps(Vector* const* trails, const Vector* heads, int trailCount, int count, float stiffness,
                           float linkLength)
{
    if (count < 1)
        return;
    // Each trail's last moved point and link direction. The first link has no length, so its
    // direction normalises to straight up.
    struct Chain {
        float px, py, pz, dx, dy, dz;
    };
    std::vector<Chain> chains(static_cast<size_t>(trailCount));
    for (int t = 0; t < trailCount; ++t) {
        const Vector& head = heads[t];
        // Points 0 and 1 both sit on the head, so the first moved link starts from the head
        // itself.
        trails[t][0] = head;
        if (count > 1)
            trails[t][1] = head;
        Chain& c = chains[size_t(t)];
        c = {head.x, head.y, head.z, 0.0f, 0.0f, 0.0f};
        normalise(c.dx, c.dy, c.dz);
    }
    // Link by link across all trails: the steps of different trails do not wait on each other.
    for (int k = 2; k < count; ++k) {
        for (int t = 0; t < trailCount; ++t) {
            Chain& c = chains[size_t(t)];
            Vector& point = trails[t][k];
            // This is the unit vector from the previous moved point towards this point's old
            // position; a point lying exactly on it yields straight up.
            float tx = point.x - c.px, ty = point.y - c.py, tz = point.z - c.pz;
            normalise(tx, ty, tz);
            // Stiffness 0 keeps the previous direction and stiffness 1 takes the new one. Example:
            // previous (0, 1, 0), target (1, 0, 0) and stiffness 0.5 give (0.5, 0.5, 0), which
            // normalises to about (0.707, 0.707, 0).
            c.dx += stiffness * (tx - c.dx);
            c.dy += stiffness * (ty - c.dy);
            c.dz += stiffness * (tz - c.dz);
            normalise(c.dx, c.dy, c.dz);
            // Each point lands exactly linkLength from the one before it, so a trail keeps its
            // length however the head moves.
            c.px += linkLength * c.dx;
            c.py += linkLength * c.dy;
            c.pz += linkLength * c.dz;
            point.x = c.px, point.y = c.py, point.z = c.pz;
        }
    }
}

std::uint32_t LineTrails::trailColor(float f)
{
    // Example: f = 0.5 gives (0.5, 0.3, 0.15, 1) before packing.
    return Color(f, 0.6f * f, 0.3f * f, 1.0f).getARGB();
}

bool LineTrails::effectDrawsIn(int pass)
{
    return pass == PASS_FRAME || (pass & PASS_GLOW) != 0 || pass == PASS_LAYER;
}

void LineTrails::beginLines(Renderer* renderer, const Matrix& transform)
{
    renderer->setObjectTransform(transform, 0);
    renderer->disableLights();
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setTexture(0, nullptr);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // ONE with INVSRCCOLOR adds the line colour and dims the background by its complement, so a
    // black line leaves the picture unchanged.
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCCOLOR);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
}

void LineTrails::endLines(Renderer* renderer)
{
    EffectStates::putBack(renderer, false);
}

LineTrails::LineTrails(Renderer* owner, int links, float stiffnessValue, float length, ColorFactor factor)
    : renderer(owner), linkCount(links), stiffness(stiffnessValue), linkLength(length)
{
    // This builds one colour per point position, 0 to linkCount.
    const int n = linkCount + 1;
    for (int k = 0; k < n; ++k)
        pointColors.push_back(trailColor(factor(k, n)));
}

LineTrails::~LineTrails() = default;

void LineTrails::addTrail(const Vector& head)
{
    Array<Vector> trail;
    trail.setSize(linkCount + 1);
    for (int k = 0; k <= linkCount; ++k) {
        const float a = randomUnit();
        const float b = randomUnit();
        const float c = randomUnit();
        // Each point gets its own random offset; the rope steps then pull these scattered points
        // into a chain.
        trail[k] = head + Vector(kScatter * a, kScatter * b, kScatter * c);
    }
    // Heads and buffers account for this trail only once createBuffers runs.
    trails.add(trail);
}

void LineTrails::createBuffers()
{
    const RendererCaps& caps = renderer->getCaps();
    const int trailCount = trails.getSize();
    vertexCount = limitedVertexCount(trailCount, linkCount, caps.maxVertexIndex);
    lineCount = limitedLineCount(trailCount, linkCount, caps.maxPrimitiveCount);
    // One head slot per trail, which computeHeads fills before each move.
    heads.resize(size_t(trailCount));

    VertexBufferFormat format;
    format.setPosition(true);
    format.setTransformedPosition(false);
    format.setNormal(false);
    format.setDiffuse(true);
    format.setSpecular(false);
    format.setTexCoordCount(0);
    format.setBlendIndices(false);
    format.setPointSize(false);
    format.setBlendWeightCount(0);
    vertices = renderer->createVertexBuffer();
    vertices->initialize(vertexCount, format, VertexBuffer::FLAG_DYNAMIC);
    lines = renderer->createIndexBuffer();
    // Two indices per line.
    lines->create(2 * lineCount, false);

    const std::vector<int> indices = lineIndices(trailCount, linkCount, vertexCount, lineCount);
    // With no lines there is nothing to write, and a failed lock leaves the buffer unwritten.
    if (!indices.empty()) {
        if (int* out = lines->lockInt(0, -1, true)) {
            // With lineCount taken from limitedLineCount, lineIndices returns exactly 2 x
            // lineCount entries, the size the buffer was created with.
            std::copy(indices.begin(), indices.end(), out);
            lines->unLockInt(false);
        }
    }
    // The scattered starting points are uploaded, so a draw before the first move shows them.
    fillVertices();
}

void LineTrails::moveTrails()
{
    computeHeads();
    std::vector<Vector*> points(size_t(trails.getSize()));
    for (int t = 0; t < trails.getSize(); ++t)
        points[size_t(t)] = trails[t].getData();
    ropeSteps(points.data(), heads.data(), trails.getSize(), linkCount + 1, stiffness, linkLength);
}

void LineTrails::fillVertices()
{
    if (!vertices || vertexCount <= 0)
        return;
    // Offsets come from the buffer's own format rather than from a fixed layout.
    uint8_t* out = vertices->lock(0, -1, false);
    if (!out)
        return;
    const VertexBufferFormat& format = vertices->getFormat();
    const size_t stride = size_t(format.getVertexSize());
    uint8_t* position = out + format.getPositionOffset();
    uint8_t* diffuse = out + format.getDiffuseOffset();
    int written = 0;
    // Vertices go trail after trail, in the order lineIndices counts them. Writing stops at
    // vertexCount, so the trails beyond the limit are left out.
    for (int t = 0; t < trails.getSize() && written < vertexCount; ++t) {
        const Array<Vector>& trail = trails[t];
        for (int k = 0; k < trail.getSize() && written < vertexCount; ++k, ++written) {
            const float xyz[3] = {trail[k].x, trail[k].y, trail[k].z};
            std::memcpy(position, xyz, sizeof xyz);
            std::memcpy(diffuse, &pointColors[size_t(k)], sizeof(std::uint32_t));
            position += stride;
            diffuse += stride;
        }
    }
    vertices->unLock();
}

void LineTrails::render(EngineObject*, int pass)
{
    // The transform on entry is kept so that the identity set for world-space points does not
    // reach later draws.
    const Matrix kept = renderer->getObjectTransform(0);
    // Moving only in pass 1 advances the trails once per frame, even when they are drawn in
    // several passes.
    if (pass == PASS_FRAME) {
        moveTrails();
        fillVertices();
    }
    if (worldSpacePoints())
        renderer->setObjectTransform(Matrix(), 0);
    // A lineCount of 0 (no trails, or device limits of zero) skips the draw.
    if (drawsIn(pass) && lineCount > 0)
        renderer->drawIndexedLines(vertices, lines, 0, -1);
    renderer->setObjectTransform(kept, 0);
}
