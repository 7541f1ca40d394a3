#pragma once

// The remix mode: a production staged by a timed action script against the music.
//
// Sections of this header:
//   1. the Remix main part: its slots, the loader, the dispatch, the effect switches, the
//      frame's pieces (music, keys, overlay, copies of scenes and layers)
//   2. its fields, in the order of their meaning: input, glows and script, scenes and layers,
//      time, effect slots, drawing objects, the look, dispatch state, markers
//   3. currentRemix, through which every command handler reaches it

#include "core/Array.h"
#include "core/Color.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect13.h"
#include "effects/Effect20.h"
#include "effects/Effect38.h"
#include "effects/Effect41.h"
#include "effects/Effect42.h"
#include "effects/Effect46.h"
#include "effects/Effect47.h"
#include "effects/Effect48.h"
#include "effects/Glow.h"
#include "effects/Glow2.h"
#include "effects/GlowDistorter.h"
#include "effects/GlowMotionBlur.h"
#include "effects/GlowRadial.h"
#include "production/Layer4.h"
#include "remix/AktionsSkript.h"
#include "remix/RemixEnglish.h"
#include "remix/RemixFader.h"
#include "remix/RemixImageContainer.h"
#include "remix/RemixLayers.h"
#include "remix/RemixMatrixRouter.h"
#include "remix/RemixMusic.h"
#include "remix/RemixScene.h"
#include "render/AmbientLight.h"
#include "render/MainPart.h"
#include "render/NoteSlots.h"
#include "render/RenderTarget.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/ShaderIpp.h"

#include <cstdint>

class MeshContainer;
class Renderer;

class Remix : public MainPart {
public:
    enum {
        NOTE_COUNT = NoteSlots::COUNT,
        MARKER_COUNT = 1000,
        ROUTER_COUNT = 10,
        RENDER_TARGET_COUNT = 5,
        INSTANCE_POINT_COUNT = 1000,
        // Scene and layer numbers the loader takes, and fader numbers the commands take:
        // 0 .. this - 1.
        SLOT_NUMBER_LIMIT = 10000,
        // The most copies an x-blur or a time stretch draws of its layer or scene a frame.
        COPY_COUNT_LIMIT = 1000,
    };
    static constexpr int kSoundFrameRate = 44100;
    // Marker slots never set.
    static constexpr std::int64_t kUnsetMarker = -100;
    // Frames a passed or chosen marker's "+" flashes for.
    static constexpr std::int32_t kMarkerFlashFrames = 37;
    // Faders 0 .. this - 1 are zeroed when a remix starts and when its script restarts.
    static constexpr int kResetFaderCount = 20;

    // Makes itself the current main part, hands the renderer to the resource managers and
    // zeroes the first kResetFaderCount faders.
    explicit Remix(Renderer* renderer);
    ~Remix() override;

    // -- the frame protocol
    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;
    int getCurrentNote() override { return currentNote; }
    int getNote(int index) override;
    float getFader(int index) override;
    float getFloatValue() override { return floatValue; }
    Renderer* getRenderer() override { return renderer; }
    void screenShot() override {}
    void onKey(int virtualKey, bool released) override;
    void setFader(int, float) override {}
    void setCurrentNote(int) override {}
    void setNote(int, int) override {}
    void onMouseMove(float, float) override {}
    void onLeftButton(bool) override {}
    void onMiddleButton(bool) override {}
    void onRightButton(bool) override {}
    void setGlow(bool on) override { glowAllowed = on; }
    void init() override;
    void precache() override;

    // -- the loader words of the script (RemixLoaderWords.h lists them): "deutsch" pairs
    // first, then "loadScene", "loadImages", "setNextMarker", "setMarker" and "seed" in script
    // order; then the look is reset. A marker index outside 0..999, or a scene or layer number
    // outside 0..SLOT_NUMBER_LIMIT - 1, is refused with a debug line naming word and number.
    void loadScript();
    // The words, each run by loadScript for its command.
    void deutschWord(const ASCommand& command);
    void loadSceneWord(const ASCommand& command);
    void loadImagesWord(const ASCommand& command);
    void setNextMarkerWord(const ASCommand& command);
    void setMarkerWord(const ASCommand& command);
    void seedWord(const ASCommand& command);

    // -- the dispatch. Each phase runs the command's bound handler, or its second choice, or
    // the row its name is another name of (the dispatch's name lookup).
    void startCommand(ASCommand* command, float now);
    void updateCommand(ASCommand* command, float now);
    void endCommand(ASCommand* command, float now);
    // Revision 2: the whole script every frame (starts last to first, then the walk).
    void processEvents(float now);
    // Revision 1: each command started once, updated while active, ended once.
    void processEventsIncremental(float now);
    // The progress of a command at now: (now - start) / duration, 0 for a duration below 0.001.
    static float progress(const ASCommand& command, float now);

    // -- the effects by number: 20 fog, 38 water, 41, 42, 46, 47, 48 particles.
    void setEffectRunning(int number, bool running);
    void setAllEffectsRunning(bool running);
    // The effect slot of a number (instance 0..3 for the four of number 4); null for an
    // empty slot or a number that has none.
    Effect* getEffect(int number, int instance = 0) const;
    // How many slots a number has: 4 for number 4, 1 for the others the remix knows, 0 else.
    static int effectSlotCount(int number);

    // -- the frame's pieces
    // The music the keys and the clock move: the program's unless a test hands its own.
    RemixMusic* music = &RemixMusic::program();
    // Shift and the key edges belong to the one keyboard, not to a remix: back to released.
    static void resetKeyState();
    // One text of the overlay, in screen fractions from the top left.
    struct OverlayText {
        float x;
        float y;
        String text;
        Color color;
        float size;
    };
    // The overlay of a normal frame in drawing order; counts the marker flashes down.
    Array<OverlayText> overlayTexts(float framesPerSecond, int faces);
    // "mm:ss;ff" of the time (25 frames a second), the frame rate and the faces.
    static String infoLine(double time, float framesPerSecond, int faces);
    // The times the trailing copies of a time-stretched scene are drawn at, earliest first;
    // copies before the start are left out.
    static Array<double> stretchTimes(double time, int copies, float amount);
    // The alpha of x-blur copy i of 2n.
    static float xBlurAlpha(float alpha, int i, int n);
    // Where a followed object stands on screen: objectX, objectY, objectWidth, objectHeight.
    static void trackedPlacement(const Matrix& world, const Vector& scale, const Matrix& camera,
                                 const Frustum& frustum, float aspect, float out[4]);

    // The scene loaded under a number, or null.
    RemixScene* getScene(int number) const;
    MeshContainer* getSceneContainer(int number) const;
    // The layer loaded under a number, or null.
    RemixImageContainer* getImageContainer(int number) const;

    // -- input
    NoteSlots notes;
    std::int32_t currentNote = 0;
    bool glowAllowed = false;
    bool seekForward = false;
    bool seekBackward = false;
    bool seekToStart = false;
    float seekStep = 1.0f;
    bool showInfo = false;

    // -- glows, script, text
    SmartPtr<Glow> glow;
    SmartPtr<Glow2> glow2;
    SmartPtr<GlowRadial> glowRadial;
    SmartPtr<GlowMotionBlur> glowMotionBlur;
    SmartPtr<GlowDistorter> glowDistorter;
    SmartPtr<AktionsSkript> script;
    SmartPtr<Effect13> textEffect;

    // -- scenes and layers, indexed by number (numbers never loaded hold null)
    Array<SmartPtr<RemixScene>> scenes;
    Array<SmartPtr<RemixImageContainer>> imageContainers;
    Array<SmartPtr<RemixMatrixRouter>> matrixRouters;
    Array<SmartPtr<RemixEnglish>> imageNamePairs;
    // Set for each command just before the dispatch runs it: its start lies between the
    // previous dispatch time and this one.
    bool startCrossed = false;
    // Numbers in the order of their first load.
    Array<int> sceneNumbers;
    Array<int> imageNumbers;

    // -- time
    // Script time in seconds.
    double time = 0.0;
    float floatValue = 0.0f;

    // -- effect slots by number; only 20, 38, 41, 42, 46, 47 and 48 are built
    SmartPtr<Effect> effect1;
    SmartPtr<Effect> effect3;
    SmartPtr<Effect> effect4[4];
    SmartPtr<Effect> effect5;
    SmartPtr<Effect> effect9;
    SmartPtr<Effect> effect10;
    SmartPtr<Effect> effect11;
    SmartPtr<Effect> effect12;
    SmartPtr<Effect> effect15;
    SmartPtr<Effect> effect16;
    SmartPtr<Effect> effect18;
    SmartPtr<Effect20> fog;
    SmartPtr<Effect> effect21;
    SmartPtr<Effect> effect23;
    SmartPtr<Effect> effect24;
    SmartPtr<Effect> effect25;
    SmartPtr<Effect> effect26;
    SmartPtr<Effect> effect26Object;
    SmartPtr<Effect> effect28;
    SmartPtr<Effect> effect29;
    SmartPtr<Effect> effect30;
    SmartPtr<Effect> effect31;
    SmartPtr<Effect> effect33;
    SmartPtr<Effect> effect35;
    SmartPtr<Effect> effect36;
    SmartPtr<Effect38> water;
    SmartPtr<Effect41> effect41;
    SmartPtr<Effect42> effect42;
    SmartPtr<Effect46> effect46;
    SmartPtr<Effect47> effect47;

    // -- drawing objects
    SmartPtr<RemixLayers> layers;
    // The full-screen fade the sphere-fade commands drive.
    SmartPtr<Layer4> fadeLayer;
    // The frame post-process, drawing through the frame target.
    SmartPtr<ShaderIpp> shaderIpp;
    SmartPtr<Effect48> particles;
    // 256 x 256, 256 x 256, 256 x 256, 512 x 512, 1024 x 512; the last is the frame target.
    SmartPtr<RenderTarget> renderTargets[RENDER_TARGET_COUNT];

    // -- the look
    std::int32_t effectCamera = -1;
    std::int32_t effectObjectTransform = -1;
    bool glowEnabled = false;
    float zNear = 0.25f;
    float zFar = 5500.0f;
    // Degrees.
    float fov = 45.0f;
    float glowAlpha = 0.2f;
    float glowRadius = -1.0f;
    // 0 to 5.
    std::int32_t glowType = 0;
    float sphereFade = 0.0f;

    // -- dispatch state
    Array<ASCommand> activeCommands;
    std::int32_t nextCommand = 0;
    // 1 incremental dispatch, 2 full dispatch, any other value none.
    std::int32_t revision = 0;
    bool soundOn = true;
    bool objectBlender = false;
    std::int32_t objectBlenderScene = -1;
    bool overBlend = false;
    std::int32_t overBlendMode = -1;
    float overBlendAmount = 0.0f;
    SmartPtr<RemixFader> fader;
    Array<String> texts;
    Color screenMultiplyColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color overBlendColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool screenMultiply = false;
    // Unit quad of the image layers and overlays.
    SmartPtr<Mesh> quadMesh;

    // -- markers: music positions in sound frames
    std::int64_t markers[MARKER_COUNT];
    std::int32_t markerFlash[MARKER_COUNT] = {};
    bool displayMarkers = false;
    float seekSteps[4] = {0.04f, 0.2f, 1.0f, 5.0f};
    std::int32_t shuttleSpeed = 0;
    std::int32_t shuttleKey = 0;
    std::int32_t pendingMarker = -1;
    std::int32_t markerCount = 0;
    std::int32_t lastMarker = 0;

    SmartPtr<AmbientLight> wireFrameLight;
    Color wireFrameBaseColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color wireFrameColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Random points, each coordinate in [-0.1, 0.1], drawn by init; the instanced scene
    // copies stand on them.
    static Vector instancePoints[INSTANCE_POINT_COUNT];

    // The table the script binds to: the remix table unless set before init (tests).
    const RemixCommandEntry* commandTable = remixCommandTable;

private:
    void resetLook();
    // init's steps.
    void createRenderTargets();
    void createGlows();
    void createEffects();
    void createQuadMesh();
    void drawInstancePoints();
    // Starts every command, last to first, at t (the reset of revision 1 and of the reload keys).
    void startAllCommands(float t);
    // The keys' steps.
    void restartScript(bool reload);
    void nudgeMarker(bool later);
    void jumpToMarker(bool forward);
    void shuttle(int key, bool released);
    // The frame's steps.
    enum LayerDrawing { PLAIN, PLAIN_NO_ALPHA_TEST, FULL, FULL_JITTER };
    void trackImageObjects();
    void fogOff(EngineObject* requester, int pass);
    void fogBack(bool wasOn, EngineObject* requester, int pass);
    // The enabled layers on the given side of the scenes (in-front ones only before the glow
    // when beforeGlowOnly).
    void drawImageLayers(bool inFront, bool beforeGlowOnly, LayerDrawing how, EngineObject* requester, int pass);
    void drawImageLayer(RemixImageContainer& layer, LayerDrawing how, EngineObject* requester, int pass);
    void drawGlow(EngineObject* requester, int pass);
    void drawPostGlow(EngineObject* requester, int pass);
    // The view and field of view of a scene; returns the frustum to give back.
    Frustum applySceneView(const RemixScene& scene);
    void drawScene(RemixScene& scene, EngineObject* requester, int pass);
    void drawSceneCopies(RemixScene& scene);
    void drawObjectBlender(EngineObject* requester, int pass);
    void drawScreenMultiply();
    void drawOverlay(EngineObject* requester, int pass);
    // Router i's matrix; false (with a debug line naming what asked) outside the routers.
    bool routerMatrix(int router, const char* what, Matrix& out) const;

    // Not owned.
    Renderer* renderer;
    // Each dispatcher's time at its previous call; unset before its first.
    float previousEventsTime = 0.0f;
    bool eventsTimeSet = false;
    float previousIncrementalTime = 0.0f;
    bool incrementalTimeSet = false;
};

// The running remix, set by init; every command handler works on it.
extern Remix* currentRemix;
