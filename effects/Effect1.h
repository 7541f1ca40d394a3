#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

class Mesh;
class Texture;

// A lattice of large textured planes around the camera, added onto the picture: one stack of
// ten parallel squares (2000 x 2000, 100 apart, the pattern repeated 50 times across) drawn
// three times, across z, turned a quarter about x and a quarter about y. The lattice drifts at
// 300 units a second against a direction that wanders with sines of the time; its position is
// taken modulo 200, where the lattice looks the same, so it never runs out of planes.
// Drawn while running in passes 1, 4 and 16.
class Effect1 : public Effect {
public:
    explicit Effect1(Renderer* renderer);
    ~Effect1() override;

    // The planes and "pattern_alpha"; position and direction 0.
    void init();
    // While running: the clock, the direction, the drift.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // (sin t, cos(10 t / 13), sin(10 t / 17)) normalised, and fmod(10 t / 23, 2 pi).
    static Quaternion directionAt(float t);
    // Each coordinate modulo spacing / textureDensity, into 0..that.
    Vector wrappedPosition() const;
    // World matrix of draw i (0 none, 1 a quarter about x, 2 a quarter about y) at position p.
    static Matrix drawMatrix(int draw, const Vector& p);

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    Vector position;
    Quaternion direction;
    int planeCount = 0;
    float spacing = 0.0f;
    float textureDensity = 0.0f;

private:
    void buildPlanes();
};
