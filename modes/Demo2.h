#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "modes/PresentationFade.h"
#include "modes/TimeKeys.h"
#include "modes/ViewerMainPart.h"

#include <cstdint>

class AmbientLight;
class DirectionalLight;
class Effect13;
class Effect20;
class Font3D;
class Glow;
class InternMaterial;
class Mesh;
class MeshContainer;
class OneMesh;
class RadialBlur;
class SkyBox;
class TextObjects;
class TimingScriptFile;

// A colour blink of a scene object (no part of the mode starts one yet).
struct CurrentBlinking {
    std::int32_t active = 0;
    float start = 0.0f;
    float duration = 0.0f;
    Vector from;
    Vector to;
    String objectName;
};

// Mode 6: a scripted presentation of the scene named by loadedObject. Rolling 3D texts
// stand on the objects named like the blocks of "texte.txt"; the scene is drawn in two layers
// with black letterbox bars between them (objects whose names hold "rotes" in the second,
// over the bars); "billboard" objects face the viewer and "alpha" objects are blended; the
// other objects flash in wireframe now and then. Three fades (the text light's colour, the fog
// colour and the fog's end) run on the presentation clock, which the keys restart (A), mark
// (B) and return to (C); T shows the overlay. The timing script "script.txt" is read and
// rewound with the clock; nothing applies its events yet. The slips of both files, and texts
// on objects the scene lacks or in letters the font lacks, are named with the file and line.
//
// A scene that failed to load leaves the mode drawing an empty fogged frame.
class Demo2 : public ViewerMainPart {
public:
    explicit Demo2(Renderer* renderer);
    ~Demo2() override;

    // Under the loading screen.
    void init() override;
    // One empty frame, then the loading screen goes.
    void precache() override;
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;
    void onKey(int virtualKey, bool released) override;

    // The clock at t, the animation from 0 at speed 1, no scene camera, the fades at their
    // start values and the timing script rewound. The text blocks keep their entries.
    void reset(double t);

    MeshContainer* getScene() const { return scene.get(); }
    Effect13* getText() const { return text.get(); }
    Effect20* getFog() const { return fog.get(); }
    TextObjects* getTextObjects() const { return textObjects.get(); }
    TimingScriptFile* getTimingScript() const { return timingScript.get(); }
    DirectionalLight* getLight(int i) const { return lights[i].get(); }
    bool isOverlayOn() const { return overlayOn; }
    float getAnimationTime() const { return animationTime; }
    void setSceneTime(double t) { sceneTime = t; }
    static void forgetBookmark() { bookmark = TimeKeys::Bookmark(); }

    Fade<Vector> lightFade;
    Fade<Vector> fogColorFade;
    Fade<float> fogFarFade;
    Array<CurrentBlinking> blinkings;

    // Program-wide values of the mode: each scene object's flash phase (-1 idle), the
    // ambient level of ObjectBright, the scene layer being drawn (0 or 1) and the last step.
    static Array<float> flashPhases;
    static float baseAmbient;
    static int sceneLayer;
    static double lastFrameStep;

private:
    // The scene's callbacks (value1: the object's or block's index, value2: the mode).
    static bool layerFilter(OneMesh* node, std::intptr_t index, std::intptr_t self);
    static bool flash(OneMesh* node, std::intptr_t index, std::intptr_t self);
    static bool textObject(OneMesh* node, std::intptr_t block, std::intptr_t self);
    static bool blink(Mesh* mesh, InternMaterial* material, std::intptr_t index, std::intptr_t self);

    void installCallbacks();
    void checkTexts();
    void makeLights();
    void makeLetterbox();
    void drawLetterbox();
    // A billboard or alpha object drawn here, blended, at once.
    void drawBlended(OneMesh* node, bool facingViewer);
    void placeCamera();

    SmartPtr<SkyBox> skyBox;
    SmartPtr<Glow> glow;
    SmartPtr<RadialBlur> radialBlur;
    SmartPtr<AmbientLight> ambientLight;
    SmartPtr<MeshContainer> scene;
    SmartPtr<Effect13> text;
    Array<SmartPtr<DirectionalLight>> lights;
    SmartPtr<Effect20> fog;
    SmartPtr<Font3D> font;
    SmartPtr<TextObjects> textObjects;
    SmartPtr<TimingScriptFile> timingScript;
    SmartPtr<Mesh> letterbox;
    String cameraName;
    float animationTime = 0.0f;
    float animationSpeed = 1.0f;
    Array<int> blinkIndex;
    bool overlayOn = false;

    // The time keys' bookmark of this mode, apart from the viewers'.
    static TimeKeys::Bookmark bookmark;
};
