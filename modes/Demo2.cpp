// The presentation mode.
//   construction and init: the effects, the scene and its callbacks, the lights, the letterbox,
//   what the texts ask of the scene and the font
//   clock: reset, update (the fades), keys
//   render: fog, camera, the two scene layers around the letterbox, glow, overlay
//   the scene's callbacks: layer filter, flash, blink, text object

#include "modes/Demo2.h"
#include "modes/Demo2Factory.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/Frustum.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "effects/Effect13.h"
#include "effects/Effect20.h"
#include "effects/Glow.h"
#include "effects/RadialBlur.h"
#include "modes/OverlayLines.h"
#include "modes/TextObjects.h"
#include "modes/TextRoll.h"
#include "modes/TimingScriptFile.h"
#include "modes/ViewerLights.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/LightSetup.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/Font3D.h"
#include "scene/mesh/InternMaterial.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "scene/passes/SkyBox.h"
#include "scene/passes/WorldMatrix.h"

#include <algorithm>

// Shared by every Demo2, one entry per scene object: -1 while the object is idle, otherwise the
// seconds since its flash began. installCallbacks clears it.
Array<float> Demo2::flashPhases;
// The ambient light's red level at init. Flashes rise from it and come back to it.
float Demo2::baseAmbient = 0.0f;
// The layer being drawn, 0 or 1. The scene's callbacks read it to skip objects of the other layer.
int Demo2::sceneLayer = 0;
// The last update's dt, which flash adds to the running phases during render.
double Demo2::lastFrameStep = 0.0;
// Handed to TimeKeys::onKey with every key and kept between calls.
TimeKeys::Bookmark Demo2::bookmark;

namespace {

// The letterbox bars' corners in the orthographic view (-1 .. 1 covers the screen).
constexpr float kBarInner = 0.4f;
// Together these place the bars across x -0.5..0.5, at y 0.4..0.5 and -0.5..-0.4.
constexpr float kBarOuter = 0.5f;
// From one character of a 3D text to the next, in the object's own units.
constexpr float kCharacterAdvance = 0.34f;
// Chance, for each call of flash on an idle object, that it starts a flash: about one call in a
// hundred.
constexpr float kFlashChance = 0.01f;

const Vector kStartLight(0.0f, 0.5f, 1.0f);
const Vector kStartFog(0.735f, 0.661f, 0.093f);
constexpr float kStartFogFar = 6.0f;

bool nameHolds(const OneMesh* node, const char* part)
{
    // A part that is absent gives a negative find, so >= 0 means the name holds it.
    return node->getName().find(part) >= 0;
}

// Whether the object belongs to the other layer than the one being drawn.
bool inOtherLayer(const OneMesh* node)
{
    // Objects whose names hold "rotes" belong to layer 1, all others to layer 0.
    const bool rotes = nameHolds(node, "rotes");
    return Demo2::sceneLayer == 0 ? rotes : !rotes;
}

Color opaque(const Vector& v)
{
    return Color(v.x, v.y, v.z, 1.0f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and init

Demo2::Demo2(Renderer* renderer) : ViewerMainPart(renderer) {}

// The factory main registers as mode 6.
MainPart* createDemo2(Renderer* renderer) { return new Demo2(renderer); }

Demo2::~Demo2()
{
    // The callbacks carry this object's address, so they are taken off every node and mesh before
    // it goes.
    if (scene) {
        for (int i = 0; i < scene->getOneMeshCount(); ++i) {
            SmartPtr<OneMesh> node = scene->getOneMesh(i);
            if (!node)
                continue;
            node->setPreRenderCallback(nullptr, 0, 0);
            node->setPostRenderCallback(nullptr, 0, 0);
            if (SmartPtr<Mesh> mesh = node->getMesh())
                mesh->setRenderCallback(nullptr, 0, 0);
        }
    }
    letterbox.release();
    timingScript.release();
    textObjects.release();
    font.release();
    fog.release();
    lights.clear();
    text.release();
    scene.release();
    ambientLight.release();
    radialBlur.release();
    glow.release();
    skyBox.release();
}

void Demo2::init()
{
    // Fatal errors are counted before loading, so checkTexts runs only if loading added none.
    const int fatalBefore = fatalErrorCount();
    startViewer({true, &skyBox, &radialBlur, &glow, &scene});
    textObjects = new TextObjects();
    textObjects->read("texte");
    timingScript = new TimingScriptFile();
    timingScript->read("script");
    // reset runs first, so the fades hold their start values when the fog reads fogColorFade.from.
    reset(0.0);

    fog = new Effect20(renderer);
    fog->init();
    fog->setColor(opaque(fogColorFade.from));
    fog->setNearFar(0.0f, 6.1f);

    // Needs both the scene and textObjects loaded, since node names are matched against the text
    // blocks.
    installCallbacks();
    makeLights();
    text = new Effect13(renderer);
    text->init(true, 0);

    ambientLight = ViewerLights::makeAmbientLight(renderer);
    // Only red is kept: a flash sets all three channels to one level.
    baseAmbient = ambientLight->getColor().r;

    font = new Font3D(renderer);
    font->load("presentFont");
    makeLetterbox();
    // A run that already failed ends: what its texts ask would only add to its one line.
    if (fatalErrorCount() == fatalBefore)
        checkTexts();
}

// What the texts ask of the scene and the font, said once both are loaded.
void Demo2::checkTexts()
{
    if (scene) {
        Array<String> names;
        for (int i = 0; i < scene->getOneMeshCount(); ++i)
            if (SmartPtr<OneMesh> node = scene->getOneMesh(i))
                names.add(node->getName());
        // Named as the user wrote it: the scene manager keeps names in lower case.
        textObjects->checkObjects(names, demoConfig.getString("loadedObject"));
    }
    const Font3D* glyphs = font.get();
    textObjects->checkLetters([glyphs](char c) { return glyphs->canDraw(c); });
}

void Demo2::precache()
{
    // Nothing is preloaded: an empty frame is shown and loading ends.
    presentEmptyFrameAndEndLoading();
}

// Every object filters its layer and flashes; an object named like a text block carries that
// block's text instead (the last such block wins).
void Demo2::installCallbacks()
{
    // One mode at a time: the phases belong to this scene's objects.
    flashPhases.clear();
    // -1 in blinkIndex means the object has no blinking record, so blink has nothing to do for it.
    blinkIndex.clear();
    if (!scene)
        return;
    // The mode's address travels in each callback's last argument and is cast back inside.
    const std::intptr_t self = reinterpret_cast<std::intptr_t>(this);
    for (int i = 0; i < scene->getOneMeshCount(); ++i) {
        // Entries are added for null nodes too, so both arrays stay indexed like the scene's
        // objects.
        flashPhases.add(-1.0f);
        blinkIndex.add(-1);
        SmartPtr<OneMesh> node = scene->getOneMesh(i);
        if (!node)
            continue;
        node->setPreRenderCallback(&Demo2::layerFilter, i, self);
        node->setPostRenderCallback(&Demo2::flash, i, self);
        // A block named like the node takes the place of the layer filter and removes the flash.
        // With several matches the last block's index stays.
        for (int j = 0; j < textObjects->getBlockCount(); ++j) {
            if (textObjects->getBlock(j).name == node->getName()) {
                node->setPreRenderCallback(&Demo2::textObject, j, self);
                node->setPostRenderCallback(nullptr, 0, 0);
            }
        }
    }
}

void Demo2::makeLights()
{
    // Light 0 is the blue one: update fades its diffuse colour and render sets its direction each
    // frame. Light 1 is white, pointing straight down.
    const DirectionalLightDesc table[] = {
        {Color(0.0f, 0.5f, 1.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), Vector(1.0f, 0.0f, 1.0f)},
        {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f), Vector(0.0f, -1.0f, 0.0f)},
    };
    for (const DirectionalLightDesc& row : table)
        lights.add(LightSetup::makeDirectional(renderer, row));
}

// Two black bars across the top and bottom tenth of the orthographic screen.
void Demo2::makeLetterbox()
{
    letterbox = new Mesh();
    letterbox->setMaterialCount(1);
    // Eight corners, four per bar, sharing one colour and one normal.
    letterbox->addVertices(8, true);
    letterbox->addColors(1, true);
    letterbox->addNormals(1, true);
    letterbox->addTriangles(4, true);
    const float xs[4] = {-kBarOuter, kBarOuter, kBarOuter, -kBarOuter};
    // Corner v takes its x from xs[v % 4], so each bar runs left-top, right-top, right-bottom,
    // left-bottom. For example, corner 2 is (0.5, 0.4).
    const float ys[8] = {kBarOuter, kBarOuter, kBarInner, kBarInner, -kBarInner, -kBarInner, -kBarOuter, -kBarOuter};
    for (int v = 0; v < 8; ++v)
        letterbox->getVertex(v).set(xs[v % 4], ys[v], 0.0f);
    letterbox->getColor(0) = Color(0.0f, 0.0f, 0.0f, 1.0f);
    letterbox->getNormal(0).set(0.0f, 0.0f, -1.0f);
    // Two triangles per bar, splitting its quad along the diagonal from corner 0 to 2 (and 4 to
    // 6).
    const int corners[4][3] = {{0, 1, 2}, {2, 3, 0}, {4, 5, 6}, {6, 7, 4}};
    for (int t = 0; t < 4; ++t)
        letterbox->getTriangle(t).setVertices(corners[t][0], corners[t][1], corners[t][2]).setColors(0, 0, 0).setNormals(0, 0, 0).setMaterial(0);
    letterbox->createMeshDisplay(renderer, false);
}

// ---------------------------------------------------------------------------------------------
// Clock

void Demo2::reset(double t)
{
    animationTime = 0.0f;
    animationSpeed = 1.0f;
    // An empty name makes placeCamera use the scene file's first camera.
    cameraName = "";
    lightFade.set(kStartLight);
    fogColorFade.set(kStartFog);
    fogFarFade.set(kStartFogFar);
    // The timing script starts again from its first event whatever t is.
    if (timingScript)
        timingScript->currentEvent = 0;
    sceneTime = t;
}

void Demo2::update(double dt)
{
    sceneTime += dt;
    // animationTime runs at animationSpeed and drives the scene's animation, while sceneTime runs
    // at real time and drives the fades and texts.
    animationTime += animationSpeed * float(dt);
    // Each fade gives its value for the current scene time.
    const Vector light = lightFade.advance(sceneTime);
    const Vector fogColor = fogColorFade.advance(sceneTime);
    const float fogFar = fogFarFade.advance(sceneTime);
    if (lights.getSize() > 0)
        lights[0]->setDiffuse(opaque(light));
    if (fog) {
        fog->setColor(opaque(fogColor));
        // Only the far distance fades; near keeps whatever the fog already has.
        fog->setNearFar(fog->near, fogFar);
    }
    // Kept for flash, which runs during render without a dt of its own.
    lastFrameStep = dt;
}

void Demo2::onKey(int virtualKey, bool released)
{
    // When TimeKeys reports a change, the clocks and fades restart from the scene time it leaves.
    if (TimeKeys::onKey(virtualKey, released, sceneTime, scene.get(), bookmark))
        reset(sceneTime);
    // Toggled on the press only, so the release does not switch it back.
    if (!released && virtualKey == 'T')
        overlayOn = !overlayOn;
}

// ---------------------------------------------------------------------------------------------
// Render

void Demo2::placeCamera()
{
    if (!scene)
        return;
    // A named camera wins; if the scene has no camera of that name, the view stays as it was, with
    // no fallback.
    if (!cameraName.isEmpty()) {
        SmartPtr<OneCamera> named = scene->getOneCameraByName(cameraName);
        if (named)
            renderer->setViewTransform(named->getMatrix());
        return;
    }
    useFirstFileCamera(scene.get());
}

void Demo2::render(EngineObject* requester, int pass)
{
    fog->render(requester, pass);
    // The scene is animated only on the frame pass, so other passes draw the same pose.
    if ((pass & PASS_FRAME) && scene)
        scene->update(animationTime);
    placeCamera();

    Vector direction(1.0f, -1.0f, 1.0f);
    direction.normalize();
    // The fixed direction (1, -1, 1) goes through the current view transform each frame before
    // light 0 takes it.
    direction.transformPoint(renderer->getViewTransform());
    lights[0]->setDirection(direction);

    // Only the frame pass clears to the fog colour; every other pass clears to transparent black.
    const Color clearColor = pass == PASS_FRAME ? fog->getColor() : Color(0.0f, 0.0f, 0.0f, 0.0f);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, clearColor, 0, 1.0f);
    renderer->updateLights();
    // Light 0 stays off while the scene is drawn; textObject switches it on only for its letters.
    lights[0]->setEnabled(false);

    // Defer mode 2 while both layers are drawn, then mode 1 and drawDeferred to draw what was
    // gathered.
    renderer->setDeferMode(2);
    // Layer 0, then the letterbox over it, then layer 1. The bars write no depth, so layer 1 can
    // draw across them.
    for (sceneLayer = 0; sceneLayer < 2; ++sceneLayer) {
        if (scene)
            scene->render(Matrix());
        if (sceneLayer == 0)
            drawLetterbox();
    }
    // The loop ends with 2; it is set back to 1, a layer the callbacks know.
    sceneLayer = 1;
    renderer->setDeferMode(1);
    renderer->drawDeferred();
    lights[0]->setEnabled(true);

    // Glow and the overlay are drawn on the frame pass only.
    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);
    if ((pass & PASS_FRAME) && overlayOn) {
        text->clearText();
        OverlayLines::draw(*text, 0, OverlayLines::triangleCount());
        OverlayLines::draw(*text, 1, OverlayLines::framesPerSecond());
        // The overlay's three lines: triangle count, frame rate and scene time.
        OverlayLines::draw(*text, 2, String("Time:") + float(sceneTime));
        text->render(requester, pass);
    }
}

void Demo2::drawLetterbox()
{
    // World 0 becomes the view matrix, which the view then undoes, so the bars keep their screen
    // place whatever the camera does.
    renderer->setObjectTransform(renderer->getViewTransform(), 0);
    const Frustum previous = renderer->getFrustum();
    // The screen frustum: -1..1 both ways with no aspect correction, near 1, far 1000.
    Frustum screen(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1000.0f, true);
    screen.setUseAspect(false);
    renderer->setFrustum(screen);
    renderer->setTexture(0, nullptr);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    // ALWAYS with no depth writes: the bars cover layer 0 and leave the depth buffer as it was for
    // layer 1.
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    letterbox->renderMeshDisplay();
    // Lighting, depth writes and LESSEQUAL are set back as fixed values, not read back from
    // before.
    renderer->setFrustum(previous);
    renderer->setRenderState(RS_LIGHTING, 1);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
}

// ---------------------------------------------------------------------------------------------
// The scene's callbacks

bool Demo2::layerFilter(OneMesh* node, std::intptr_t index, std::intptr_t self)
{
    // Returns false for objects it skips or draws itself here; true lets the node be drawn as
    // usual.
    Demo2* mode = reinterpret_cast<Demo2*>(self);
    if (inOtherLayer(node))
        return false;
    // Names holding "billboard" or "alpha" are drawn here, blended, instead of as usual.
    if (nameHolds(node, "billboard")) {
        mode->drawBlended(node, true);
        return false;
    }
    if (nameHolds(node, "alpha")) {
        mode->drawBlended(node, false);
        return false;
    }
    const int i = int(index);
    // Objects with a blinking record get the blink callback on their mesh, set again on every
    // draw.
    if (i < mode->blinkIndex.getSize() && mode->blinkIndex[i] != -1)
        if (SmartPtr<Mesh> mesh = node->getMesh())
            mesh->setRenderCallback(&Demo2::blink, index, self);
    return true;
}

void Demo2::drawBlended(OneMesh* node, bool facingViewer)
{
    SmartPtr<Mesh> mesh = node->getMesh();
    if (!mesh)
        return;
    // All three transforms are saved, since the billboard path replaces each of them.
    const Matrix savedGlobal = renderer->getGlobalObjectTransform();
    const Matrix savedView = renderer->getViewTransform();
    const Matrix savedWorld = renderer->getObjectTransform(0);
    if (facingViewer) {
        // The object's place in the camera's frame, stood upright and turned to face it.
        Matrix toCamera = savedView;
        toCamera.invert();
        Matrix placed = savedWorld * toCamera;
        // The length of the world's first row is taken as the object's scale and put on the new
        // rotation.
        const Vector row(savedWorld.m[0][0], savedWorld.m[0][1], savedWorld.m[0][2]);
        Matrix facing;
        // A quarter turn (1.5708 rad) about y, scaled by that length, replaces the object's
        // rotation.
        facing.rotationY(1.5708f);
        facing.scaleLocal(row.length());
        placed.setRotation(facing);
        // Global and view become identity, so only placed positions the mesh.
        renderer->setGlobalObjectTransform(Matrix());
        renderer->setViewTransform(Matrix());
        WorldMatrix::setExact(*renderer, placed);
    }
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    // Drawn at once, not deferred, so the blend states set above apply to it.
    renderer->setDeferMode(0);
    mesh->renderMeshDisplay();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    // Leaves blending off, depth writes on and defer mode 1, whatever they were before.
    renderer->setDeferMode(1);
    if (facingViewer) {
        renderer->setGlobalObjectTransform(savedGlobal);
        renderer->setViewTransform(savedView);
        WorldMatrix::setExact(*renderer, savedWorld);
    }
}

bool Demo2::flash(OneMesh* node, std::intptr_t index, std::intptr_t self)
{
    Demo2* mode = reinterpret_cast<Demo2*>(self);
    const int i = int(index);
    // The other layer and the objects drawn blended get no flash.
    if (inOtherLayer(node) || nameHolds(node, "billboard") || nameHolds(node, "alpha"))
        return true;
    if (i >= flashPhases.getSize())
        return true;
    // An object whose blinking record is active does not flash.
    if (i < mode->blinkIndex.getSize() && mode->blinkIndex[i] >= 0 &&
        mode->blinkIndex[i] < mode->blinkings.getSize() && mode->blinkings[mode->blinkIndex[i]].active)
        return true;
    float& phase = flashPhases[i];
    // An idle object may start a flash at phase 0; it is first drawn by the next call.
    if (phase < 0.0f) {
        // The engine's own generator: the C library's is drawn from by the loading screen as
        // time allows (and by other threads), which would make no two runs flash alike.
        if (lcgRandomUnit() < kFlashChance)
            phase = 0.0f;
        return true;
    }
    phase += float(lastFrameStep);
    // The level goes from baseAmbient up to 1 at phase 0.5 and back down. For example, with
    // baseAmbient 0.2 and phase 0.25: 0.2 + 0.8 x 0.707 = 0.77.
    const float level = mathSin(phase * 3.1416f) * (1.0f - baseAmbient) + baseAmbient;
    Renderer* renderer = mode->renderer;
    // The mesh is drawn again in wireframe over its normal drawing, lit by the raised ambient.
    renderer->setRenderState(RS_FILLMODE, FILL_WIREFRAME);
    mode->ambientLight->setColor(Color(level, level, level, 1.0f));
    if (SmartPtr<Mesh> mesh = node->getMesh())
        mesh->renderMeshDisplay();
    // Past one second the flash ends after this last drawing, and the object is idle again.
    if (phase > 1.0f)
        phase = -1.0f;
    mode->ambientLight->setColor(Color(baseAmbient, baseAmbient, baseAmbient, 1.0f));
    renderer->setRenderState(RS_FILLMODE, FILL_SOLID);
    return true;
}

bool Demo2::blink(Mesh*, InternMaterial* material, std::intptr_t index, std::intptr_t self)
{
    Demo2* mode = reinterpret_cast<Demo2*>(self);
    const int i = int(index);
    // Each index is checked, since blinkIndex and blinkings can differ in size.
    if (i >= mode->blinkIndex.getSize() || mode->blinkIndex[i] < 0 || mode->blinkIndex[i] >= mode->blinkings.getSize())
        return true;
    CurrentBlinking& record = mode->blinkings[mode->blinkIndex[i]];
    if (!record.active || !material)
        return true;
    bool arrived = false;
    const float t = PresentationFade::fraction(record.start, record.duration, mode->sceneTime, arrived);
    // Once arrived, from takes the value of to, so the colour holds the target whatever t is.
    if (arrived)
        record.from = record.to;
    const Vector c = record.from + (record.to - record.from) * t;
    // Channels above 1 are capped: (1.4, 0.5, 0.2) gives (1, 0.5, 0.2).
    const Color color(std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f), 1.0f);
    // The same colour serves as both diffuse and ambient.
    material->colors.diffuse = color;
    material->colors.ambient = color;
    return true;
}

bool Demo2::textObject(OneMesh*, std::intptr_t blockIndex, std::intptr_t self)
{
    Demo2* mode = reinterpret_cast<Demo2*>(self);
    TextDescriptor& block = mode->textObjects->getBlock(int(blockIndex));
    // The part of the block's text shown at this scene time.
    const String shown = TextRoll::shownText(block, mode->sceneTime);
    Renderer* renderer = mode->renderer;
    mode->lights[0]->setEnabled(true);
    Matrix place = renderer->getObjectTransform(0);
    // Each step is 0.34 along the object's x row, so its scale and rotation carry over. At scale 1
    // the tenth character starts 3.06 from the first.
    const Vector advance = Vector(place.m[0][0], place.m[0][1], place.m[0][2]) * kCharacterAdvance;
    for (int k = 0; k < shown.getLength(); ++k) {
        // Every character is placed exactly, so the transform set for one letter does not carry
        // into the next.
        WorldMatrix::setExact(*renderer, place);
        mode->font->render(shown[k]);
        place.setTranslation(place.getTranslation() + advance);
    }
    mode->lights[0]->setEnabled(false);
    block.advance(mode->sceneTime);
    // False: the node's own mesh is never drawn, only its letters.
    return false;
}
