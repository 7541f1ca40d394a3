#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "modes/OrbitCamera.h"
#include "render/MainPart.h"
#include "render/NoteSlots.h"

class AmbientLight;
class DirectionalLight;
class Effect13;
class Effect6;
class Glow;
class MeshContainer;
class RadialBlur;
class Renderer;
class SkyBox;

// What a viewer mode's init makes first, always in this order, each into the member it points
// at; a null one (or one left out at the end of the braces) is skipped. The settings are the
// ones every viewer uses.
struct ViewerStartup {
    bool loadingScreen = false;
    // Textures skyBoxFileName names.
    SmartPtr<SkyBox>* skyBox = nullptr;
    // 20 copies.
    SmartPtr<RadialBlur>* radialBlur = nullptr;
    // Spread 0.05.
    SmartPtr<Glow>* glow = nullptr;
    // loadConfiguredScene.
    SmartPtr<MeshContainer>* scene = nullptr;
    // ViewerLights::addColoredLights.
    Array<SmartPtr<DirectionalLight>>* coloredLights = nullptr;
    // The overlay text, proportional, font set 0.
    SmartPtr<Effect13>* text = nullptr;
    // makeFloorMirror.
    SmartPtr<Effect6>* mirror = nullptr;
    // ViewerLights::makeAmbientLight.
    SmartPtr<AmbientLight>* ambientLight = nullptr;
};

// What the viewer modes (the scene viewer, the tunnel viewer, the test bench) share as main
// parts: the query slots, the MIDI note and fader setters, the glow switch, the mouse camera
// fed by the mouse slots, and the screenshot. Each mode adds its own init, update, render
// and keys.
//
// The constructor makes the mode the current main part and hands the renderer to the
// resource managers, as every mode's constructor does.
class ViewerMainPart : public MainPart {
public:
    enum { NOTE_COUNT = NoteSlots::COUNT };

    explicit ViewerMainPart(Renderer* renderer);
    ~ViewerMainPart() override;

    int getCurrentNote() override { return currentNote; }
    // 0 outside the 50 notes.
    int getNote(int index) override;
    // The program's fader i (0.0 past the end of the array).
    float getFader(int index) override;
    float getFloatValue() override { return 0.0f; }
    Renderer* getRenderer() override { return renderer; }
    void screenShot() override;
    // Ignored by default.
    void onKey(int virtualKey, bool released) override;
    void setFader(int index, float value) override;
    void setCurrentNote(int key) override { currentNote = key; }
    // Outside the 50 notes: ignored.
    void setNote(int index, int velocity) override;
    void onMouseMove(float x, float y) override { camera.onMouseMove(x, y); }
    void onLeftButton(bool released) override { camera.onLeftButton(released); }
    void onMiddleButton(bool released) override { camera.onMiddleButton(released); }
    void onRightButton(bool released) override { camera.onRightButton(released); }
    void setGlow(bool on) override { glowOn = on; }
    void precache() override {}

    bool isGlowOn() const { return glowOn; }
    double getSceneTime() const { return sceneTime; }
    OrbitCamera& getCamera() { return camera; }

protected:
    // The start of a mode's init that the viewers share.
    void startViewer(const ViewerStartup& startup);
    // The end of a mode's loading: one empty frame (cleared to (0, 0, 0, 0)) presented, then
    // the loading screen let go.
    void presentEmptyFrameAndEndLoading();
    // The scene `loadedObject` names, its timers started at the mode's clock and its lights on;
    // null when it failed to load (the loader has reported it).
    SmartPtr<MeshContainer> loadConfiguredScene();
    // The mouse camera stepped with the scales stored now, and the orbit view around the
    // scene's bounding box (a unit radius at the origin without a scene) handed to the renderer.
    void placeOrbitCamera(MeshContainer* scene);
    // With useFirstFileCam set (read now), the scene's first camera, when it has one, replaces
    // the view.
    void useFirstFileCamera(MeshContainer* scene);

    Renderer* renderer;
    int currentNote = 0;
    NoteSlots notes;
    bool glowOn = false;
    // The mode's own clock, seconds.
    double sceneTime = 0.0;
    OrbitCamera camera;
};
