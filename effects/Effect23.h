#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"

class Mesh;
class PointLight;

// A flight through a winding tunnel whose wall bristles with 1500 lit, sphere-mapped spikes
// pointing inwards. The tunnel's centre line is one deterministic flight: a frame that moves
// 2 units along its turned z axis every millisecond while turning at rates made of slow
// sines. The same 1 ms stepping lays out the rings at init and moves the viewer at run time,
// so the viewer stays on the centre line; after 20 seconds the flight starts over.
class Effect23 : public Effect {
public:
    explicit Effect23(Renderer* renderer);
    ~Effect23() override;

    // time, stepTime and the flight back to the start, the light, then the spike mesh (20,000
    // flight steps and one random height per spike).
    void init();

    // Switches the renderer's lights off on every call; draws while running in passes 1 and
    // 16, the tunnel moved around the viewer, lit by the point light.
    void render(EngineObject* requester, int pass) override;
    // While running: whole 1 ms flight steps up to the clock; a remainder waits for later.
    void update(double dt) override;
    void setRunning(bool value) override;

    // One millisecond of flight at time t: the turn angles grow by the rates of t, the frame
    // turns to them and moves 2 units along its z axis. Past the end of the loop (t > 20 s)
    // the clock, the step clock, the angles and the frame start over.
    void flightStep(double t, Matrix& frame);
    // Turn-rate of one step at time t, per axis.
    static void turnRates(float t, float rates[3]);
    // Seconds of one loop: stepsPerRing x rings steps of 1 ms.
    double loopSeconds() const { return double(stepsPerRing) * rings / 1000.0; }
    // Vertex index of outline point e of level q of spike (r, s).
    int spikeVertex(int r, int s, int q, int e) const { return ((r * sides + s) * levels + q) * pointsPerRound() + e; }
    int pointsPerRound() const { return 4 * pointsPerEdge; }

    SmartPtr<Mesh> spikes;
    SmartPtr<PointLight> light;
    double stepTime = 0.0;
    Matrix flight;
    float angleX = 0.0f;
    float angleY = 0.0f;
    float angleZ = 0.0f;
    int rings = 100;
    int sides = 15;
    float radius = 450.0f;
    int stepsPerRing = 200;
    int pointsPerEdge = 5;
    int levels = 3;
    float spikeLength = 350.0f;

private:
    void buildMeshes();
    // The spike of ring r, side s between the ring's frame and the next ring's.
    void buildSpike(int r, int s, const Matrix& ringFrame, const Matrix& nextFrame);
};
