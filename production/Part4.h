#pragma once

#include "core/SmartPtr.h"
#include "effects/Effect20.h"
#include "production/GlowSection.h"
#include "production/ShotCounter.h"
#include "render/AmbientLight.h"
#include "scene/MeshContainer.h"

// The production's fourth section (note 5; letting the note go after it was drawn ends the
// show): the animated scene "hakenbogen" through its own first camera, in fog whose colour is
// also the background. Its animation runs on the section's clock from init; a press of note
// 12 restarts it. It keeps the glow only to know whether there is one: without, the scene
// gets white ambient light.
class Part4 : public GlowSection {
public:
    enum { RESTART_NOTE = 12 };
    static constexpr float kFogNear = 0.2f;
    static constexpr float kFogFar = 16.0f;

    explicit Part4(MainPart* owner);
    ~Part4() override;

    // The scene (its timers started at 0, its lights on), the fog and the ambient light.
    void init();
    // The clock; the scene evaluated at the section's time (not stepped by dt).
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    // Null when the scene could not be loaded (the loader has reported it): nothing of it is
    // updated or drawn then.
    MeshContainer* getScene() const { return scene.get(); }
    Effect20* getFog() const { return fog.get(); }
    AmbientLight* getAmbient() const { return ambient.get(); }

private:
    double partTime = 0.0;
    SmartPtr<MeshContainer> scene;
    SmartPtr<Effect20> fog;
    SmartPtr<AmbientLight> ambient;
    // The press edge of the restart note.
    ShotCounter restart;
};
