// The surface build of Effect9: the field on the lattice, sampled on demand, and marching
// cubes that follow the surface from each ball's start cube across the faces it crosses.

#include "effects/Effect9.h"

#include "core/MetaballTables.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {
// The field's squared distances are floored here, so that a point on a ball's centre stays
// finite.
constexpr float kMinDistanceSquared = 0.0001f;

float flooredDistanceSquared(const Vector& d)
{
    // The squared length of d, floored at kMinDistanceSquared: a zero vector gives 0.0001, so a
    // lattice point on a ball's centre reads strength x 10000.
    const float d2 = d.lengthSquared();
    return d2 >= kMinDistanceSquared ? d2 : kMinDistanceSquared; // also for NaN
}
} // namespace

Vector Effect9::toField(const Vector& p) const
{
    // Scales each axis by fieldExtent / latticeExtent, so lattice 0 maps to field 0 and
    // latticeExtent to fieldExtent; the balls' fieldPosition is compared with points mapped here.
    return Vector(p.x * fieldExtent[0] / latticeExtent[0], p.y * fieldExtent[1] / latticeExtent[1],
                  p.z * fieldExtent[2] / latticeExtent[2]);
}

int Effect9::latticeEdgeCount() const
{
    const int nx = cellCount[0], ny = cellCount[1], nz = cellCount[2];
    // Edges along x form nx steps on each of the (ny + 1)(nz + 1) lines of lattice points, and
    // likewise for y and z; e.g. 2 x 2 x 2 cubes give 18 + 18 + 18 = 54 edges.
    return nx * (ny + 1) * (nz + 1) + (nx + 1) * ny * (nz + 1) + (nx + 1) * (ny + 1) * nz;
}

int Effect9::startCell(float position, int axis) const
{
    // A lattice coordinate becomes a fractional cube index along one axis; e.g. latticeExtent 10,
    // cellCount 20 and position 3.7 give 7.4, so cube 7, while position 12 gives 24, clamped to
    // 19.
    const float cell = position / latticeExtent[axis] * float(cellCount[axis]);
    // A ball outside the lattice (or not a number) starts in the nearest cube.
    if (!(cell >= 0.0f))
        return 0;
    if (cell >= float(cellCount[axis] - 1))
        return cellCount[axis] - 1;
    return int(cell);
}

void Effect9::renewStampIfNeeded()
{
    // A build makes at most one vertex per lattice edge; the stamp plus that must stay an int.
    if (vertexStamp >= 0 && vertexStamp <= std::numeric_limits<std::int32_t>::max() - latticeEdgeCount())
        return;
    // Every entry at -1 reads as stale against the new stamp 0.
    for (Array<int>* cache : {&edgeCacheX, &edgeCacheY, &edgeCacheZ})
        for (int& entry : *cache)
            entry = -1;
    vertexStamp = 0;
}

void Effect9::buildSurface()
{
    // Must run before any polygonising, because every edge lookup compares its entry with
    // vertexStamp.
    renewStampIfNeeded();
    // The mesh is emptied so vertex indices restart at 0, the same numbering that makeVertex adds
    // to the stamp.
    vertexCount = 0;
    mesh->setVertexCount(0);
    mesh->setNormalCount(0);
    mesh->setColorCount(0);
    mesh->setTriangleCount(0);
    mesh->resetBases();
    // Clearing sampled makes every lattice point re-evaluate against the balls' current positions;
    // cubeState goes back to 0 for every cube before the sweeps.
    std::memset(sampled.getData(), 0, sizeof(int) * size_t(sampled.getSize()));
    std::memset(cubeState.getData(), 0, sizeof(int) * size_t(cubeState.getSize()));
    // sampleField and fieldNormal loop over ballCount, so it must be set before any cube is
    // polygonised.
    ballCount = balls.getSize();

    for (int b = 0; b < ballCount; ++b) {
        const Vector& centre = balls[b]->position;
        // Only z moves in the walk below; x and y stay at the column of the ball's centre.
        const int x = startCell(centre.x, 0);
        const int y = startCell(centre.y, 1);
        int z = startCell(centre.z, 2);
        for (;;) {
            // Already swept from an earlier ball: the blobs have merged.
            if (cubeState[cubeIndex(x, y, z)] == CUBE_DONE)
                break;
            // Bit c of the returned case is set when corner c lies above the threshold; the call
            // also marks the cube done.
            const int cubeCase = polygoniseCube(x, y, z);
            // Case 255 means all eight corners are inside.
            if (cubeCase == 255) {
                // Inside the blob: walk down to the surface (the lattice border lies outside).
                if (z == 0)
                    break;
                --z;
                continue;
            }
            // The stack is reused for each ball; pushCube marks each cube it pushes as stacked, so
            // a cube enters the stack at most once per build.
            stackCount = 0;
            // Seeds the sweep with the neighbours across the faces this cube's surface crosses.
            pushNeighbours(cubeCase, x, y, z);
            while (stackCount > 0) {
                --stackCount;
                const int* cube = &cubeStack[3 * stackCount];
                const int cx = cube[0], cy = cube[1], cz = cube[2];
                // Each popped cube is polygonised and pushes its own crossed neighbours, so the
                // sweep follows the connected sheet of surface until no cube is left.
                pushNeighbours(polygoniseCube(cx, cy, cz), cx, cy, cz);
            }
            break;
        }
    }
    // Every entry written in this build is the old stamp plus an index below vertexCount, so after
    // this step all of them fall below the stamp and read as stale next build.
    vertexStamp += vertexCount;
}

void Effect9::pushNeighbours(int cubeCase, int x, int y, int z)
{
    // The table gives a six-bit mask of crossed faces: 1 and 2 for +x and -x, 4 and 8 for y, 16
    // and 32 for z; e.g. mask 5 pushes (x + 1, y, z) and (x, y + 1, z). The & 255 keeps the index
    // inside the 256 cases.
    const int faces = cubeFaceTable[cubeCase & 255];
    if (faces & 1)
        pushCube(x + 1, y, z);
    if (faces & 2)
        pushCube(x - 1, y, z);
    if (faces & 4)
        pushCube(x, y + 1, z);
    if (faces & 8)
        pushCube(x, y - 1, z);
    if (faces & 16)
        pushCube(x, y, z + 1);
    if (faces & 32)
        pushCube(x, y, z - 1);
}

void Effect9::pushCube(int x, int y, int z)
{
    // Cubes outside the lattice are skipped, which also ends the sweep at the lattice border.
    if (x < 0 || y < 0 || z < 0 || x >= cellCount[0] || y >= cellCount[1] || z >= cellCount[2])
        return;
    int& state = cubeState[cubeIndex(x, y, z)];
    if (state == CUBE_DONE || state == CUBE_STACKED)
        return;
    // A full stack grows by one triple before the push.
    if (3 * stackCount >= cubeStack.getSize())
        cubeStack.setSize(3 * stackCount + 3);
    cubeStack[3 * stackCount] = x;
    cubeStack[3 * stackCount + 1] = y;
    cubeStack[3 * stackCount + 2] = z;
    state = CUBE_STACKED;
    ++stackCount;
}

float Effect9::getFieldValue(int i, int j, int k)
{
    // Each lattice point is evaluated at most once per build; buildSurface clears the sampled
    // flags.
    const int p = latticeIndex(i, j, k);
    if (sampled[p])
        return fieldValue[p];
    // Point indices run 0..cellCount on each axis, one more than cubes; only points strictly
    // inside the lattice are evaluated against the balls.
    if (i > 0 && j > 0 && k > 0 && i < cellCount[0] && j < cellCount[1] && k < cellCount[2])
        sampleField(i, j, k);
    else
        fieldValue[p] = 0.0f; // the lattice's outer faces: outside, colour kept
    sampled[p] = 1;
    return fieldValue[p];
}

void Effect9::sampleField(int i, int j, int k)
{
    // The lattice point's position in lattice units, then mapped to field units.
    const Vector point = toField(Vector(float(i) * latticeExtent[0] / float(cellCount[0]),
                                        float(j) * latticeExtent[1] / float(cellCount[1]),
                                        float(k) * latticeExtent[2] / float(cellCount[2])));
    float sum = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // Last ball first, so the lower-numbered ball has the last word in the colour.
    for (int n = ballCount - 1; n >= 0; --n) {
        const Effect9MetaBall& ball = *balls[n];
        const float v = ball.strength / flooredDistanceSquared(ball.fieldPosition - point);
        // The colour moves toward each ball's colour by w = v / threshold, capped at 1; e.g.
        // threshold 1 and v 0.25 move it a quarter of the way, while v at or above the threshold
        // replaces it.
        float w = v >= threshold ? 1.0f : v / threshold;
        // A negative strength makes v negative; w is held at 0 so that ball leaves the colour
        // unchanged while still lowering the sum.
        if (w < 0.0f)
            w = 0.0f;
        r = ball.color.r * w + r * (1.0f - w);
        g = ball.color.g * w + g * (1.0f - w);
        b = ball.color.b * w + b * (1.0f - w);
        sum += v;
    }
    const int p = latticeIndex(i, j, k);
    fieldValue[p] = sum;
    Color& color = fieldColor[p];
    color.set(r, g, b, 1.0f);
    // The blended colour is clamped before it is stored for the vertices.
    color.clamp();
}

Vector Effect9::fieldNormal(const Vector& latticePosition) const
{
    const Vector point = toField(latticePosition);
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    for (int n = ballCount - 1; n >= 0; --n) {
        const Effect9MetaBall& ball = *balls[n];
        const float dx = point.x - ball.fieldPosition.x, dy = point.y - ball.fieldPosition.y,
                    dz = point.z - ball.fieldPosition.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 >= kMinDistanceSquared))
            d2 = kMinDistanceSquared;
        const float pull = 2.0f * ball.strength / (d2 * d2);
        nx += dx * pull, ny += dy * pull, nz += dz * pull;
    }
    Vector normal(nx, ny, nz);
    normal.normalize();
    return normal;
}

int Effect9::polygoniseCube(int x, int y, int z)
{
    // base is the lattice index of the cube's lowest corner; voxelCornerOffset and
    // cubeCornerOffset must name the same eight corners in the same order.
    const int base = latticeIndex(x, y, z);
    float values[8];
    int cubeCase = 0;
    for (int c = 0; c < 8; ++c) {
        // Most corners were sampled by a neighbouring cube already.
        const int p = base + voxelCornerOffset[c];
        const int* offset = cubeCornerOffset[c];
        // A corner already sampled is read directly; getFieldValue samples the rest and flags
        // them.
        values[c] = sampled[p] ? fieldValue[p] : getFieldValue(x + offset[0], y + offset[1], z + offset[2]);
        // A value equal to the threshold counts as outside.
        if (values[c] > threshold)
            cubeCase |= 1 << c;
    }
    // cell is one cube's size in lattice units and origin its lowest corner, both used to place
    // new vertices.
    const Vector cell(latticeExtent[0] / float(cellCount[0]), latticeExtent[1] / float(cellCount[1]),
                      latticeExtent[2] / float(cellCount[2]));
    const Vector origin(float(x) * cell.x, float(y) * cell.y, float(z) * cell.z);

    int indices[15];
    int used = 0;
    // A table row lists up to 15 edge numbers, three per triangle, ended by a negative entry.
    const signed char* row = cubeTriangleTable[cubeCase];
    for (int r = 0; r < 15 && row[r] >= 0; ++r) {
        const int edge = row[r];
        // An edge is cached in its axis's array at the index of its lower lattice point, so the
        // neighbouring cube that shares it finds the same vertex.
        int& entry = edgeCache(voxelEdgeAxis[edge])[base + voxelEdgeOffset[edge]];
        // Entry minus stamp is this build's vertex index; a negative difference means no vertex
        // yet. E.g. with stamp 500, entry 503 reuses vertex 3 and entry 480 makes a new one.
        if (entry - vertexStamp >= 0) {
            indices[used++] = entry - vertexStamp;
        } else {
            const int made = makeVertex(edge, base, values, origin, cell);
            entry = vertexStamp + made;
            indices[used++] = made;
        }
    }
    // Marked done before the triangles are added; both the start walk and pushCube test this
    // state.
    cubeState[cubeIndex(x, y, z)] = CUBE_DONE;

    // Index of the first triangle this cube adds.
    const int first = mesh->getTriangleCount();
    mesh->addTriangles(used / 3, false);
    // t + 2 < used drops a trailing partial triple, matching the used / 3 triangles added.
    for (int t = 0; t + 2 < used; t += 3) {
        mesh->getTriangle(first + t / 3)
            .setVertices(indices[t], indices[t + 1], indices[t + 2])
            .normalsFromVertices()
            .colorsFromVertices()
            .setMaterial(0);
    }
    return cubeCase;
}

int Effect9::makeVertex(int edge, int latticeBase, const float* values, const Vector& origin, const Vector& cell)
{
    const int a = cubeEdgeCorners[edge][0];
    const int b = cubeEdgeCorners[edge][1];
    // t is where the straight line between the two corner values meets the threshold; e.g. values
    // 0.5 and 1.5 with threshold 1 give t 0.5, the edge's midpoint.
    const float t = (threshold - values[a]) / (values[b] - values[a]);
    const int* from = cubeCornerOffset[a];
    const int* to = cubeCornerOffset[b];
    const Vector q(origin.x + ((1.0f - t) * float(from[0]) + t * float(to[0])) * cell.x,
                   origin.y + ((1.0f - t) * float(from[1]) + t * float(to[1])) * cell.y,
                   origin.z + ((1.0f - t) * float(from[2]) + t * float(to[2])) * cell.z);
    // The three arrays grow together; their marks stay 0, so index vertexCount is the new one.
    mesh->addVertices(1, false);
    mesh->addNormals(1, false);
    mesh->addColors(1, false);
    // Half the lattice extent is subtracted so the lattice's centre sits at the mesh origin.
    mesh->getVertex(vertexCount).set(q.x - latticeExtent[0] / 2.0f, q.y - latticeExtent[1] / 2.0f,
                                     q.z - latticeExtent[2] / 2.0f);
    // The normal comes from the field at the vertex's lattice position, not from the triangles.
    mesh->getNormal(vertexCount) = fieldNormal(q);
    // The colour is blended between the two corners' stored colours with the same t as the
    // position.
    const Color& ca = fieldColor[latticeBase + voxelCornerOffset[a]];
    const Color& cb = fieldColor[latticeBase + voxelCornerOffset[b]];
    mesh->getColor(vertexCount).set((1.0f - t) * ca.r + t * cb.r, (1.0f - t) * ca.g + t * cb.g,
                                    (1.0f - t) * ca.b + t * cb.b, 1.0f);
    // Returns the new index, then counts it.
    return vertexCount++;
}
