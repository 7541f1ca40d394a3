#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "scene/mesh/Mesh.h"

class Renderer;

// One tube of the spiral set: rings of `sides` vertices around a curve of nested sines that
// climbs `length` units, built once. The mesh has no texture coordinates: the cube texture
// bound while it is drawn generates them.
//
// The parameters come in four groups, each with its flag; build reports a fatal error when a
// group was never set and then goes on with what it has.
class Effect33MainSpline : public Object {
public:
    enum Group { RESOLUTION, SHAPE, X_FREQUENCIES, Z_FREQUENCIES, GROUP_COUNT };

    void setResolution(int newSegments, int newSides);
    void setShape(float newSpiralRadius, float newTubeRadius, float newLength);
    // f0 to f3, then f4 to f7.
    void setXFrequencies(float f0, float f1, float f2, float f3);
    void setZFrequencies(float f4, float f5, float f6, float f7);

    // The curve at parameter t (y = length x t), through `transform`.
    Vector getPoint(float t) const;
    // segments + 1 rings; ring k at t = k / (segments + 1), the first and the last collapsed
    // onto the curve so that both ends are closed.
    void build(Renderer* newRenderer);
    // The placement at this time: turned by spinSpeed x time about y and moved down by
    // 250 x time, wrapped into one length.
    static Matrix placement(float spinSpeed, float length, float time);
    // Places the tube for the effect's time and draws it under world matrix 0.
    void render(float time);

    SmartPtr<Mesh> mesh;
    // Identity while building; render replaces it every frame.
    Matrix transform;
    float spiralRadius = 0.0f;
    float tubeRadius = 0.0f;
    float length = 0.0f;
    int segments = 0;
    int sides = 0;
    float frequencies[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Radians per second about the y axis; set by the owner (no flag).
    float spinSpeed = 0.0f;
    bool parameterSet[GROUP_COUNT] = {false, false, false, false};
    Renderer* renderer = nullptr;
};
