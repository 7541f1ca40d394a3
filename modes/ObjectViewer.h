#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "modes/ViewerMainPart.h"

class AmbientLight;
class DirectionalLight;
class Effect13;
class Effect20;
class Effect37;
class Effect38;
class Effect39;
class Effect6;
class Glow;
class MeshContainer;
class RadialBlur;
class SkyBox;

// Mode 2: one scene, named by the configuration's loadedObject, played on the viewer's own
// clock and looked at with the mouse camera (zoom, spin, orbit around the scene's bounding
// box), in yellow fog from 0 to 6.1, with the glow when the setup chose it, the time keys
// and two overlay lines. The sky box, the radial blur, the mirror, the shadow map, the water and the
// cloud sheet are built (the last three updated) but never drawn here.
//
// A scene that failed to load leaves the mode drawing an empty fogged frame.
class ObjectViewer : public ViewerMainPart {
public:
    explicit ObjectViewer(Renderer* renderer);
    ~ObjectViewer() override;

    void init() override;
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;
    // The time keys 'A', 'B' and 'C'.
    void onKey(int virtualKey, bool released) override;

    MeshContainer* getScene() const { return scene.get(); }
    Effect20* getFog() const { return fog.get(); }
    Effect13* getText() const { return text.get(); }
    int getLightCount() const { return lights.getSize(); }

private:
    SmartPtr<SkyBox> skyBox;
    SmartPtr<Glow> glow;
    SmartPtr<RadialBlur> radialBlur;
    SmartPtr<AmbientLight> ambientLight;
    SmartPtr<MeshContainer> scene;
    SmartPtr<Effect6> mirror;
    SmartPtr<Effect13> text;
    Array<SmartPtr<DirectionalLight>> lights;
    SmartPtr<Effect37> shadowMap;
    SmartPtr<Effect38> water;
    SmartPtr<Effect39> generatedTextures;
    SmartPtr<Effect20> fog;
};
