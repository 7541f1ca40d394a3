#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/CubeTexture.h"
#include "scene/mesh/Mesh.h"

// A star of 5000 boxes ("spikes") strewn along the three axes around the origin, reflecting
// the cube "cubomat". With the second pass switched on it draws the star again, additively,
// with "cubomat2" and a scale that grows from 1 to 6 once a second.
//
// The star is drawn from the program's shared random generator, which is seeded from the
// clock at start-up: it differs from run to run.
class Effect24 : public Effect {
public:
    enum { SPIKE_COUNT = 5000 };

    explicit Effect24(Renderer* renderer);
    ~Effect24() override;

    // time 0, the two cubes, and the star built.
    void init();
    // Set by the owner before each render.
    void setSecondPass(bool on) { secondPass = on; }

    // While running, in passes 1 and 16 only.
    void render(EngineObject* requester, int pass) override;

    // A spike's centre from the random generator: three draws of 0.1 .. 1, then three signs.
    static Vector randomSpikePosition();
    // The second copy's scale at time t: 1 at every whole second, growing to 6.
    static float secondPassScale(double t);

    void buildSpikeMesh();
    void addSpike(const Vector& position);

    SmartPtr<Mesh> mesh;
    SmartPtr<CubeTexture> cubeMap;
    SmartPtr<CubeTexture> secondCubeMap;
    bool secondPass = false;
};
