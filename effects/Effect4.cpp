/*
 * A tube that grows along a generated winding path, with an arrow-like head at its front. update
 * advances time and distance, then calls buildTrail. buildTrail samples the path through
 * pathPoint, rebuilds the tube's rings and hands the last ring's frame to the head. buildHead
 * builds the head once, in init. The path is cached in path and pathCount and only ever grows.
 * When a flight of kFlight seconds ends, time and distance return to 0 but the cache stays, so the
 * next flight retraces the stored points.
 */
#include "effects/Effect4.h"

// Sections: construction and init; the path; update; the tube; the head; render.

#include "core/MathHelpers.h"
#include "effects/common/OneColorMesh.h"
#include "effects/common/TubeGrid.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

#include <cmath>

namespace {

// One flight of the head, in seconds of effect time.
constexpr double kFlight = 30.0;
// Path distance per second.
constexpr float kSpeed = 3.0f;
// Corners per ring. The tube's cross-section is a four-sided ring.
constexpr int kCorners = 4;

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and init

Effect4::Effect4(Renderer* owner) : Effect(owner), direction(0.0f, 0.0f, 0.0f) {}

Effect4::~Effect4() = default;

SmartPtr<Mesh> Effect4::newMesh()
{
    // A one-colour white mesh with lighting on and a single texture set, shared by the tube and
    // the head.
    SmartPtr<Mesh> mesh = OneColorMesh::create(1.0f, 1.0f, 1.0f);
    mesh->getMaterial(0).lighting = true;
    mesh->setTextureSetCount(1);
    return mesh;
}

void Effect4::init(float p)
{
    climb = 0.5f;
    time = 0.0;
    tubeTransform.setIdentity();
    headTransform.setIdentity();
    distance = 0.0f;
    segmentLength = 1.0f;
    pathCount = 0;
    path.setSize(0);
    ringAngle = 1.3613568f;
    ringsPerTextureRepeat = 5.0f;
    ringRadius = 5.0f;
    headHalfWidth = 10.0f;
    tipLength = 60.0f;
    direction.set(0.0f, 0.0f, -1.0f);
    stepLength = 4.0f;
    for (float& a : amplitudes)
        a = 8.0f;
    // For example, p = 0 gives phase 0, and p = 0.5 gives 3 pi + 0.5, about 9.925.
    phase = p * 2.0f * kMathPi * 3.0f + p;
    const float baseRates[6] = {0.26f, 0.12f, 0.22f, 0.33f, 0.32f, 0.31f};
    // Rates are per segment, so a longer segment length slows the path's turns.
    for (int i = 0; i < 6; ++i)
        rates[i] = baseRates[i] / segmentLength;

    tube = newMesh();
    head = newMesh();
    texture = RM_Texture::global().getTexture("pointers");
    buildHead();
    buildTrail();
}

// ---------------------------------------------------------------------------------------------
// The path

Vector Effect4::stepDirection(int k, float d) const
{
    const float c = phase;
    const float e = float(k) * segmentLength;
    const float x = amplitudes[0] * mathSin(mathCos(c * c + rates[3] * e) + rates[0] * e + c);
    // The y term is a tiny wobble (x 0.01) plus climb x d. d is the distance being queried, so
    // points added for a farther query climb more steeply.
    const float y = amplitudes[1] * mathCos(mathSin(c * c + rates[4] * e) + rates[1] * e + c) * 0.01f + climb * d;
    const float z = amplitudes[2] * mathCos(mathCos(c * c + rates[5] * e) + rates[2] * e + c);
    // Sideways swings are scaled to 0.7 of their amplitude.
    return Vector(x * 0.7f, y, z * 0.7f);
}

Vector Effect4::pathPoint(float d)
{
    const float s = d / segmentLength;
    // For example, s = 3.4 gives need = 5: points 0 to 4 must exist, and the result lies 0.4 of
    // the way from path[3] to path[4].
    int need = int(std::trunc(s - mathFrac(s))) + 2;
    // Distances never go below 0; a negative one reads the path's start.
    if (need < 2)
        need = 2;
    while (pathCount < need) {
        const int k = pathCount;
        Vector point(0.0f, 0.0f, 0.0f);
        // Point 0 is the origin. Each later point steps stepLength along the direction left by the
        // previous point, and only then is direction advanced. So with the initial (0, 0, -1),
        // point 1 is (0, 0, -4).
        if (k > 0) {
            point = path[k - 1] + direction * stepLength;
            direction = stepDirection(k, d);
        }
        path.setAt(k, point);
        ++pathCount;
    }
    const float t = mathFrac(s);
    Vector result = path[need - 2] + (path[need - 1] - path[need - 2]) * t;
    // The height scale is applied to each returned point, not to the cache, so it follows the
    // current phase.
    result.y *= 1.0f + 0.3f * mathSin(phase);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Update

void Effect4::update(double dt)
{
    if (!running)
        return;
    // A time of zero or less on entry is the first update after init or after a finished flight.
    // The trail is rebuilt at distance 0 before advancing.
    if (time <= 0.0) {
        time = 0.0;
        distance = 0.0f;
        buildTrail();
    }
    time += dt;
    // At kSpeed 3, one full flight covers 90 units of path.
    distance += kSpeed * float(dt);
    if (distance < 0.0f)
        distance = 0.0f;
    if (time <= 0.0)
        time = 0.0;
    // At the end of a flight both counters return to zero. The trail built just after then has n =
    // 0: two rings and eight triangles.
    if (time >= kFlight) {
        time = 0.0;
        distance = 0.0f;
    }
    buildTrail();
}

// ---------------------------------------------------------------------------------------------
// The tube

void Effect4::buildTrail()
{
    // For example, distance 7.5 with segment 1 gives n = 7 and f = 0.5. That makes 9 rings and 64
    // triangles, eight per gap between rings.
    const int n = int(std::floor(distance / segmentLength));
    const float f = distance - float(n) * segmentLength;
    const int rings = n + 2;
    const int triangles = 8 * n + 8;

    Mesh& mesh = *tube;
    mesh.setTriangleCount(triangles);
    mesh.setVertexCount(kCorners * rings);
    mesh.setNormalCount(kCorners * rings);
    TextureTriangleSet& uvTriangles = *mesh.getTextureTriangleSet(0);
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    uvTriangles.setCount(triangles);
    uv.setCount(2 * kCorners * rings, 2);

    TubeGrid::writeTriangles(mesh, n + 1, kCorners, false);
    for (int k = 0; k < kCorners * (n + 1); ++k) {
        // Texture vertices advance 2 per side and 8 per ring. Index 2k + 9 is the next ring's
        // second vertex of the same side, so u runs 0 to 1 across each side.
        uvTriangles.getTriangle(2 * k).set(2 * k, 2 * k + 1, 2 * k + 9);
        uvTriangles.getTriangle(2 * k + 1).set(2 * k + 9, 2 * k + 8, 2 * k);
    }
    // Each side of a ring has its own two texture vertices: u across the side, v along the tube.
    for (int r = 0; r < rings; ++r) {
        // One texture repeat every ringsPerTextureRepeat rings along the tube.
        const float v = float(r) / ringsPerTextureRepeat;
        for (int s = 0; s < kCorners; ++s) {
            uv.getVertex(8 * r + 2 * s).set(0.0f, v);
            uv.getVertex(8 * r + 2 * s + 1).set(1.0f, v);
        }
    }

    const float angles[kCorners] = {-ringAngle, ringAngle, kMathPi - ringAngle, kMathPi + ringAngle};
    // The last ring stands at distance itself.
    const auto ringDistance = [&](int r) { return r >= n + 1 ? float(r - 1) * segmentLength + f : float(r) * segmentLength; };
    Matrix frame;
    for (int r = 0; r < rings; ++r) {
        const Vector p = pathPoint(ringDistance(r));
        // The frame looks toward the next ring's distance. For the last ring, that look-ahead lies
        // past distance and extends the path cache.
        const Vector q = pathPoint(ringDistance(r + 1));
        frame.lookAt(p, q, Vector(0.0f, 1.0f, 0.0f));
        // Radii shrink toward the front. With n = 7 and f = 0.5, ring 0 has 9.75 and the last ring
        // has 5.75.
        const float rho = ringRadius + 0.5f * ((float(n + 2) + f) - float(r));
        for (int j = 0; j < kCorners; ++j) {
            Vector corner(mathSin(angles[j]) * rho, mathCos(angles[j]) * rho, 0.0f);
            corner.transformPoint(frame);
            mesh.getVertex(kCorners * r + j) = corner;
            // Each normal points from the ring's path point out to the corner.
            mesh.getNormal(kCorners * r + j) = (corner - p).getNormalized();
        }
    }
    // After the loop, frame holds the last ring's orientation at the tube's front, and the head is
    // drawn there.
    headTransform = frame;
    // The display is rebuilt lazily by drawTube in a lit pass, not here.
    tubeDirty = true;
}

// ---------------------------------------------------------------------------------------------
// The head

void Effect4::buildHead()
{
    static const int kTriangles[14][3] = {{0, 1, 4}, {1, 3, 4}, {1, 2, 3}, {5, 6, 9},  {6, 8, 9},
                                          {6, 7, 8}, {4, 0, 5}, {5, 9, 4}, {0, 1, 6}, {6, 5, 0},
                                          {1, 2, 7}, {7, 6, 1}, {2, 3, 8}, {8, 7, 2}};
    // The side quads' texture triangles, over texture vertices 10 to 25.
    static const int kSideUv[8][3] = {{10, 11, 12}, {12, 13, 10}, {14, 15, 16}, {16, 17, 14},
                                      {18, 19, 20}, {20, 21, 18}, {22, 23, 24}, {24, 25, 22}};
    static const float kQuadUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

    const float l = ringRadius, a = ringAngle;
    const Vector cornerA(l * mathSin(-a), l * mathCos(-a), 0.0f);
    const Vector cornerB(l * mathSin(kMathPi - a), l * mathCos(kMathPi - a), 0.0f);

    Mesh& mesh = *head;
    mesh.setTriangleCount(14);
    mesh.setVertexCount(10);
    mesh.setNormalCount(10);
    TextureTriangleSet& uvTriangles = *mesh.getTextureTriangleSet(0);
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    uvTriangles.setCount(14);
    uv.setCount(26, 2);

    // ratio sets where the base corners fall in u on the two outlines, so the head's texture lines
    // up with its width.
    const float ratio = cornerB.x / (cornerB.x + headHalfWidth);
    const float outlineU[5] = {0.0f, 0.5f, 1.0f, ratio + 0.5f, 0.5f - ratio};
    const float outlineV[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 2; ++k) {
        const float y = k == 0 ? cornerA.y : cornerB.y;
        // Two copies of a five-point outline (left base, tip at tipLength, right base and two
        // inner points), one at corner A's height and one at corner B's. Vertices 0 to 4 form one
        // copy and 5 to 9 the other.
        const Vector outline[5] = {Vector(cornerA.x - headHalfWidth, y, 0.0f), Vector(0.0f, y, tipLength),
                                   Vector(cornerA.x + headHalfWidth, y, 0.0f), Vector(cornerB.x, y, 0.0f),
                                   Vector(cornerA.x, y, 0.0f)};
        for (int i = 0; i < 5; ++i) {
            mesh.getVertex(5 * k + i) = outline[i];
            uv.getVertex(5 * k + i).set(outlineU[i], outlineV[i]);
        }
    }
    for (int i = 10; i < 26; ++i)
        uv.getVertex(i).set(kQuadUv[(i - 10) % 4][0], kQuadUv[(i - 10) % 4][1]);

    for (int t = 0; t < 14; ++t) {
        const int* v = kTriangles[t];
        mesh.getTriangle(t).setVertices(v[0], v[1], v[2]).normalsFromVertices().setMaterial(0).setColors(0, 0, 0);
        // The first six triangles (the flat caps) reuse their vertex indices for texture indices.
        // The eight side triangles use the full-quad coordinates at 10 to 25.
        const int* w = t < 6 ? v : kSideUv[t - 6];
        uvTriangles.getTriangle(t).set(w[0], w[1], w[2]);
    }
    mesh.generateNormals();
    // Generated normals are then overridden at the inner points: 3 and 4 face down, 8 and 9 face
    // up.
    mesh.getNormal(3).set(0.0f, -1.0f, 0.0f);
    mesh.getNormal(4).set(0.0f, -1.0f, 0.0f);
    mesh.getNormal(8).set(0.0f, 1.0f, 0.0f);
    mesh.getNormal(9).set(0.0f, 1.0f, 0.0f);
    mesh.createMeshDisplay(renderer, false);
}

// ---------------------------------------------------------------------------------------------
// Render

void Effect4::drawTube(int pass)
{
    renderer->setObjectTransform(tubeTransform, 0);
    renderer->setTexture(0, texture.get());
    // In the glow pass, lighting is forced off and locked below instead, so material settings
    // inside the draw cannot switch it back on.
    if (pass != PASS_GLOW)
        renderer->setRenderState(RS_LIGHTING, 1);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    if (pass != PASS_GLOW) {
        // A tube changed by buildTrail gets its display rebuilt here, once, before drawing.
        if (tubeDirty) {
            tube->createMeshDisplay(renderer, false);
            tubeDirty = false;
        }
        tube->renderMeshDisplay();
        return;
    }
    // The glow source shows the tube unlit whatever its material says.
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setStateChangeable(RS_LIGHTING, false);
    // Not remade here: a tube never shown in another pass has no display to draw yet.
    if (tube->getMeshDisplay())
        tube->renderMeshDisplay();
    renderer->setStateChangeable(RS_LIGHTING, true);
    // Lighting stays off after the glow draw, so the head drawn next in the glow pass is also
    // unlit.
    renderer->setRenderState(RS_LIGHTING, 0);
}

void Effect4::render(EngineObject*, int pass)
{
    if (!running || !tube || !head)
        return;
    // The tube and head draw in the frame, water, mirror and layer passes lit, and in the glow
    // pass unlit. Every other pass is skipped.
    const bool lit = pass == PASS_FRAME || pass == PASS_WATER || pass == PASS_MIRROR || pass == PASS_LAYER;
    if (!lit && pass != PASS_GLOW)
        return;
    drawTube(pass);
    // The head uses the last ring's frame from buildTrail, so it sits at the tube's front.
    renderer->setObjectTransform(headTransform, 0);
    head->renderMeshDisplay();
}
