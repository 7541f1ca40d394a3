#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "modes/ViewerMainPart.h"

class AmbientLight;
class DirectionalLight;
class Effect13;
class Effect6;
class Glow;
class MeshContainer;
class Particles;
class SkyBox;

// Mode 4: the scene named by loadedObject over the sky box, with the mouse camera, a light
// circling it at radius 200 from which the scene at the origin casts stencil shadows, a copy
// of the scene at the light and eight copies orbiting it (casting none), 2,000 glow particles
// drifting along -x through a cube of side 1,000 (half brightening, half darkening what lies
// behind them) and four overlay lines. No keys of its own, no loading screen, no clear (the
// sky box clears) and no fog.
//
// The particles drift once per render call, so the glow's extra pass moves them twice a frame.
class Game : public ViewerMainPart {
public:
    explicit Game(Renderer* renderer);
    ~Game() override;

    void init() override;
    void update(double dt) override { sceneTime += dt; }
    void render(EngineObject* requester, int pass) override;

    MeshContainer* getScene() const { return scene.get(); }
    Particles* getParticles() const { return particles.get(); }
    Effect13* getText() const { return text.get(); }
    const Array<Vector>& getParticlePositions() const { return particlePositions; }
    Array<Vector>& getParticlePositions() { return particlePositions; }
    const Array<float>& getParticleSpeeds() const { return particleSpeeds; }
    const Array<int>& getParticleMaterials() const { return particleMaterials; }

private:
    // The scene at the origin casting shadows from the light, then the light's copy and the
    // eight orbiting copies without.
    void renderScenes();
    // Each particle written from its stored place, then moved on; the set drawn at the origin.
    void renderParticles();

    SmartPtr<SkyBox> skyBox;
    SmartPtr<Glow> glow;
    SmartPtr<AmbientLight> ambientLight;
    SmartPtr<MeshContainer> scene;
    SmartPtr<Effect6> mirror;
    SmartPtr<Effect13> text;
    SmartPtr<Particles> particles;
    Array<SmartPtr<DirectionalLight>> lights;
    Array<Vector> particlePositions;
    Array<float> particleSpeeds;
    Array<int> particleMaterials;
};
