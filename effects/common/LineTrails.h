#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class EngineObject;
class IndexBuffer;
class Renderer;
class VertexBuffer;

// Bundles of glowing rope-like line trails: every trail is a chain of linkCount + 1 points,
// its head pinned to a moving point and the rest dragged after it by links of fixed length.
// The points go into one dynamic vertex buffer (position and diffuse colour only) drawn as
// indexed lines, two indices per link, from a static 16-bit index buffer written once.
//
// Subclasses say where the heads are (computeHeads), how the colour fades along a trail (the
// factor function handed to the constructor), in which passes the lines are drawn and
// whether the points are in world space. A subclass's constructor adds its trails with
// addTrail and then calls createBuffers.
class LineTrails : public Object {
public:
    // Colour factor f of point k of n along a trail; the colour is (f, 0.6 f, 0.3 f, 1).
    using ColorFactor = float (*)(int k, int n);

    // --- Plain functions ---
    // Trails x (linkCount + 1) points, cut to min(65535, the largest vertex index).
    static int limitedVertexCount(int trailCount, int linkCount, int maxVertexIndex);
    // Trails x linkCount lines, cut to the largest primitive count of one draw.
    static int limitedLineCount(int trailCount, int linkCount, int maxPrimitiveCount);
    // The 2 x lineCount indices: trail by trail, link j of a trail is (base + j, base + j + 1)
    // with base = trail x (linkCount + 1); a link reaching past vertexCount becomes (0, 0).
    static std::vector<int> lineIndices(int trailCount, int linkCount, int vertexCount, int lineCount);
    // One rope step of a trail of `count` points: points 0 and 1 go to the head; from point 2
    // on each link turns from the previous link's direction (straight up for the first) towards
    // where its point was by the fraction stiffness, and is linkLength long.
    static void ropeStep(Vector* points, int count, const Vector& head, float stiffness, float linkLength);
    // The same for trailCount trails of `count` points each, trail t led by heads[t].
    static void ropeSteps(Vector* const* trails, const Vector* heads, int trailCount, int count, float stiffness,
                          float linkLength);
    // (f, 0.6 f, 0.3 f, 1) as 0xAARRGGBB.
    static std::uint32_t trailColor(float f);

    // --- The owning effects' draw frame ---
    // Whether the effects draw at all in a pass: 1, any pass with the glow bit (4), 16.
    static bool effectDrawsIn(int pass);
    // World matrix 0 = transform; lights off, unlit, untextured, added onto the picture
    // (ONE, INVSRCCOLOR), drawn at once, no depth writes.
    static void beginLines(Renderer* renderer, const Matrix& transform);
    // Depth writes, blending and defer mode back to what every effect leaves.
    static void endLines(Renderer* renderer);

    LineTrails(Renderer* renderer, int linkCount, float stiffness, float linkLength, ColorFactor factor);
    ~LineTrails() override;

    // Moves the trails (pass 1 only), then draws them when drawsIn says so; world matrix 0
    // is the one found on entry afterwards.
    void render(EngineObject* requester, int pass);

    // Heads from computeHeads, then one rope step per trail.
    void moveTrails();
    // Every point into the vertex buffer, trail by trail, up to vertexCount.
    void fillVertices();

    SmartPtr<VertexBuffer> vertices;
    SmartPtr<IndexBuffer> lines;
    Array<Array<Vector>> trails;
    Renderer* renderer;
    int lineCount = 0;
    int vertexCount = 0;
    int linkCount;
    float stiffness;
    float linkLength;

protected:
    // A trail whose points all lie around the head, each moved by its own (50 a, 50 b, 50 c)
    // for three random units a, b, c.
    void addTrail(const Vector& head);
    // The counts within the device limits, both buffers, the indices, the first vertices.
    void createBuffers();

    // Head i for the next move into heads[i], for every trail.
    virtual void computeHeads() = 0;
    virtual bool drawsIn(int pass) const = 0;
    // Trail points already in world space: the lines are drawn under the identity.
    virtual bool worldSpacePoints() const = 0;

    std::vector<Vector> heads;

private:
    // One per point of a trail, from the factor function.
    std::vector<std::uint32_t> pointColors;
};
