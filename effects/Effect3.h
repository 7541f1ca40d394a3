#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/CubeTexture.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// A closed tube along a wavy ring: the ring's radius and height ripple around it, the tube
// carries ribs and a pulse that travels every other second, the amplitudes breathe with slow
// sines and the whole ring tumbles about three axes. In the frame and mirror passes it
// reflects a cube made of the picture "torus_spec"; in the glow and layer passes it shows the
// lit texture "torus".
//
// update computes the motion; the vertices are rebuilt in the first frame or mirror pass
// after it (at most once per update), and the other passes draw what the buffers hold.
class Effect3 : public Effect {
public:
    explicit Effect3(Renderer* renderer);
    ~Effect3() override;

    // The settings below, the mesh (N x M vertices, 2 N M triangles, (N + 1)(M + 1) texture
    // vertices) with its dynamic display, the texture and the cube.
    void init();
    // While running: the clock, the tumble, the three scales and the pulse.
    void update(double dt) override;
    // While running: passes 1 and 8 with the cube (rebuilding when due), 4 and 16 lit with
    // the texture.
    void render(EngineObject* requester, int pass) override;

    // The ring's centre line at ring step s (a real number; N steps go round once). With a
    // radius amplitude beyond the ring radius the radius turns negative and the ring folds
    // through its axis.
    Vector ringPoint(float s) const;
    // The tube's radius at ring step i and tube step j.
    float tubeRadiusAt(int i, int j) const;
    // The tube's vertices from the current settings, and their normals.
    void rebuildVertices();
    // The grid's corners run round each face so that its normal points into the tube, and the
    // side facing a light would stay dark; every triangle's corners (and its texture
    // triangle's) are taken in the opposite order, so the normals point out. The tube is
    // drawn two-sided, so nothing else changes.
    static void turnOutward(Mesh& tube);
    // The tumble at time t.
    static Matrix tumble(float t);
    // The pulse height at time t: 0 in the first second of every two, then a half sine.
    static float pulseAt(float t, float amplitude);

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    SmartPtr<CubeTexture> cubeMap;
    float ringTextureRepeat = 0.0f;
    float tubeTextureRepeat = 0.0f;
    // The vertices must be rebuilt before the next frame or mirror draw.
    bool dirty = false;
    Matrix transform;
    int ringSegments = 0;
    int tubeSegments = 0;
    float tubeRadiusMin = 0.0f;
    float tubeRadiusMax = 0.0f;
    float ringRadius = 0.0f;
    int heightWaves = 0;
    float heightAmplitude = 0.0f;
    int radiusWaves = 0;
    float radiusAmplitude = 0.0f;
    int tubeWaves = 0;
    float pulseAmplitude = 0.0f;
    int ribWaves = 0;
    float ribAmplitude = 0.0f;
    float tubeScale = 0.0f;
    float radiusScale = 0.0f;
    float heightScale = 0.0f;
    float pulse = 0.0f;
};
