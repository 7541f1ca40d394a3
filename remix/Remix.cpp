/*
 * Sets up the remix mode and hands its scenes, image containers and effects to the command
 * handlers by number. The constructor and init both register this remix as current. init then
 * reads the action script and runs the loader words over it before it builds the render targets,
 * glows, effects, layers and fader. The loader runs every word of the PAIRS pass over the whole
 * script before any word of the IN_ORDER pass. It then resets the look, which also copies the
 * marker count the words left. The slot getters check their number against the array size and
 * return null outside it.
 */
#include "remix/Remix.h"
#include "remix/RemixFactory.h"

// Construction, init and the loader of the remix mode.
// Sections:
//   1. construction, the notes and faders
//   2. init: the frame targets, the glows, the effect slots, the quad, the instance points
//   3. the loader and its words (scenes, image layers, markers)
//   4. the look's defaults, the scene and layer slots, the effect switches and slots
// The dispatch is in RemixDispatch.cpp; the frame in RemixUpdate.cpp, RemixKeys.cpp,
// RemixRender.cpp, RemixDrawing.cpp and RemixOverlay.cpp (the overlay and the precache).

#include "app/LoadingScreen.h"
#include "core/Debug.h"
#include "core/FileRequester.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "remix/RemixCommandArgs.h"
#include "remix/RemixLoaderWords.h"
#include "remix/ScriptNumber.h"
#include "render/EngineContext.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"

// The remix the command handlers reach. init sets it, and the destructor clears it only if it
// still names the remix being destroyed, so a newer remix stays current.
Remix* currentRemix = nullptr;
// Static, so all remixes share it; each init refills it with fresh random offsets.
Vector Remix::instancePoints[Remix::INSTANCE_POINT_COUNT];

namespace {

// Refused loader words name their line, the word and its number.
void refuse(const char* what, const ASCommand& command, int number)
{
    userFileWarning(command.linePrefix() + what + command.name + " " + number);
}

// Who asks for a scene or picture, as a message about it names them: the script's file and
// line, or the script itself for a command read from text without a name.
String requesterOf(const ASCommand& command)
{
    // Without a script name linePrefix gives only "line n: ", so the phrase names the remix script
    // instead; with a name, the prefix already names the file.
    if (command.script.isEmpty())
        return String("the remix script's ") + command.linePrefix() + command.name;
    return command.linePrefix() + command.name;
}

} // namespace

// ---- 1. construction, the notes and faders

Remix::Remix(Renderer* renderer) : renderer(renderer)
{
    // Every marker slot starts unset; init sets the first MARKER_COUNT of them unset again.
    for (std::int64_t& marker : markers)
        marker = kUnsetMarker;
    setCurrent(this);
    setResourceContext(renderer);
    // Only the first kResetFaderCount faders are zeroed here.
    for (int i = 0; i < kResetFaderCount; ++i)
        engineContext.setFader(i, 0.0f);
}

// Returns a new remix as a MainPart; nothing is initialised until init runs.
MainPart* createRemix(Renderer* renderer)
{
    return new Remix(renderer);
}

Remix::~Remix()
{
    // The command handlers must never reach a remix that is gone.
    if (currentRemix == this)
        currentRemix = nullptr;
}

int Remix::getNote(int index)
{
    return notes.get(index);
}

float Remix::getFader(int index)
{
    return engineContext.getFader(index);
}

// ---- 2. init

void Remix::init()
{
    // seekStep starts equal to seekSteps[1], the second of the four steps.
    displayMarkers = demoConfig.getBool("displayMarkers");
    seekSteps[0] = 0.04f;
    seekSteps[1] = 0.2f;
    seekSteps[2] = 1.0f;
    seekSteps[3] = 5.0f;
    pendingMarker = -1;
    lastMarker = 0;
    seekStep = 0.2f;
    // Clears the markers and their flash counters, so a second init starts without the old
    // markers.
    for (int i = 0; i < MARKER_COUNT; ++i) {
        markers[i] = kUnsetMarker;
        markerFlash[i] = 0;
    }

    // Made current before the script is read, so from here on the handlers reach this remix.
    currentRemix = this;
    // The script binds names to this remix's commandTable. read reports a missing file, or one
    // without commands, as fatal and leaves the script empty.
    script = new AktionsSkript(commandTable);
    script->read();
    // The notice that the run has no end is given only when there are commands, because an empty
    // script was already reported as fatal. renderOut picks the wording: a render-out ends with
    // the music, a live run only when it is closed.
    const String endless = script->endlessText(demoConfig.getBool("renderOut"));
    if (!endless.isEmpty() && script->getCommandCount() > 0)
        userFileWarning(endless);

    // The loading screen is up before loadScript, whose loader words load the scenes and textures
    // the script names.
    startLoadingScreen(renderer);
    loadScript();

    // The render targets must exist first: createGlows hands them to each glow.
    createRenderTargets();
    glowEnabled = false;
    createGlows();

    // The text effect stays apart from the numbered effect slots that getEffect hands out.
    textEffect = new Effect13(renderer);
    textEffect->init(true, 0);

    createEffects();

    // Creates ROUTER_COUNT routers, each pointing back to this remix.
    for (int i = 0; i < ROUTER_COUNT; ++i) {
        SmartPtr<RemixMatrixRouter> router = new RemixMatrixRouter();
        router->owner = this;
        matrixRouters.add(router);
    }

    // Both layers are created inactive, while the fader is set running.
    layers = new RemixLayers(this);
    layers->init();
    layers->setActive(false);
    fadeLayer = new Layer4(this);
    fadeLayer->init();
    fadeLayer->setActive(false);

    fader = new RemixFader(renderer);
    fader->init();
    fader->setRunning(true);

    // With revision 1, startAllCommands runs with 0 and nextCommand goes back to the first
    // command; any other revision skips both.
    revision = demoConfig.getInt("revision");
    if (revision == 1) {
        startAllCommands(0.0f);
        nextCommand = 0;
    }

    screenMultiply = false;
    createQuadMesh();
    // drawInstancePoints draws from the LCG, so a seed word that loadScript ran above decides
    // which points are drawn.
    drawInstancePoints();

    wireFrameBaseColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    wireFrameColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    wireFrameLight = new AmbientLight(renderer, engineContext.clearColor);
    wireFrameLight->setColor(wireFrameBaseColor);
    wireFrameLight->setEnabled(true);
}

// Each row is width and height. Targets 0 to 2 are 256 by 256 for Glow and Glow2; targets 3 and 4
// are larger, for the radial, motion-blur and distorter glows.
void Remix::createRenderTargets()
{
    static const int sizes[RENDER_TARGET_COUNT][2] = {{256, 256}, {256, 256}, {256, 256}, {512, 512}, {1024, 512}};
    // Each new target must be bound to be cleared, so the current target is saved here and bound
    // again at the end.
    SmartPtr<RenderTarget> previous = renderer->getTarget();
    for (int i = 0; i < RENDER_TARGET_COUNT; ++i) {
        renderTargets[i] = renderer->createRenderTarget();
        renderTargets[i]->create(sizes[i][0], sizes[i][1]);
        renderer->setTarget(renderTargets[i].get());
        // Clears colour and depth, so every target starts from the clear colour.
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    }
    renderer->setTarget(previous.get());
}

void Remix::createGlows()
{
    // Glow and Glow2 share targets 0 to 2. The radial glow gets 3 and 4, with 4 passed twice, and
    // the motion-blur glow and distorter get 3 and 4.
    glow = new Glow(renderer);
    glow->setTargets(renderTargets[0], renderTargets[1], renderTargets[2]);
    glow->init(10, 0.05f);

    glow2 = new Glow2(renderer);
    glow2->setTargets(renderTargets[0], renderTargets[1], renderTargets[2]);
    glow2->init(10, 0.05f);
    glowRadius = -1.0f;

    glowRadial = new GlowRadial(renderer);
    glowRadial->setTargets(renderTargets[3], renderTargets[4], renderTargets[4]);
    glowRadial->init(10, 0.15f);

    glowMotionBlur = new GlowMotionBlur(renderer);
    glowMotionBlur->setTargets(renderTargets[3], renderTargets[4]);
    glowMotionBlur->init(10, 0.15f);

    glowDistorter = new GlowDistorter(renderer);
    glowDistorter->setTargets(renderTargets[3], renderTargets[4]);
    glowDistorter->init(500, "copper");

    // shaderIpp draws into target 4, the same target the radial, motion-blur and distorter glows
    // use.
    shaderIpp = new ShaderIpp(renderer);
    shaderIpp->setTarget(renderTargets[4]);
    shaderIpp->init();
}

void Remix::createEffects()
{
    // Every effect here is created stopped; setEffectRunning switches some of them by number
    // later.
    fog = new Effect20(renderer);
    fog->setRunning(false);
    fog->init();

    water = new Effect38(renderer);
    water->setRunning(false);
    water->init();

    // effect41 and effect42 are initialised with their names only after all three of these effects
    // exist.
    effect41 = new Effect41(renderer);
    effect41->setRunning(false);
    effect42 = new Effect42(renderer);
    effect42->setRunning(false);
    effect46 = new Effect46(renderer);
    effect46->setRunning(false);
    effect41->init("fakeLightRay");
    effect42->init("schwarmObject");
    effect46->init();

    effect47 = new Effect47(renderer);
    effect47->init();
    effect47->setRunning(false);
    particles = new Effect48(renderer);
    particles->init();
    particles->setRunning(false);
}

// Builds a unit square centred on the origin in the z = 0 plane. It is made of two triangles that
// share the 0-2 diagonal, with one white colour and one two-sided material.
void Remix::createQuadMesh()
{
    quadMesh = new Mesh();
    quadMesh->setMaterialCount(1);
    quadMesh->getMaterial(0).twoSided = true;
    quadMesh->addTriangles(2, true);
    quadMesh->addVertices(4, true);
    quadMesh->addColors(1, true);
    // The corners run top-left, top-right, bottom-right, bottom-left, so triangles 0-1-2 and 2-3-0
    // wind the same way.
    static const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    for (int k = 0; k < 4; ++k)
        quadMesh->getVertex(k).set(corners[k][0], corners[k][1], 0.0f);
    quadMesh->getTriangle(0).setVertices(0, 1, 2).setColors(0, 0, 0).setMaterial(0).addBaseOffsets(*quadMesh);
    quadMesh->getTriangle(1).setVertices(2, 3, 0).setColors(0, 0, 0).setMaterial(0).addBaseOffsets(*quadMesh);
    quadMesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
    quadMesh->createMeshDisplay(renderer, true);
}

void Remix::drawInstancePoints()
{
    for (Vector& point : instancePoints) {
        // Each coordinate is (2u - 1) / 10; e.g. u = 0.75 gives (1.5 - 1) / 10 = 0.05, and a u
        // between 0 and 1 lands between -0.1 and 0.1.
        const float x = (2.0f * lcgRandomUnit() - 1.0f) / 10.0f;
        const float y = (2.0f * lcgRandomUnit() - 1.0f) / 10.0f;
        const float z = (2.0f * lcgRandomUnit() - 1.0f) / 10.0f;
        point.set(x, y, z);
    }
}

// ---- 3. the loader and its words

void Remix::loadScript()
{
    // A script read anew numbers its commands anew: their misses are reported again.
    RemixCommandArgs::forgetReports();
    // markerCount 0 makes setNextMarker words fill markers from slot 0. The cleared lists are the
    // ones the loader words fill.
    markerCount = 0;
    scenes.clear();
    sceneNumbers.clear();
    imageNumbers.clear();
    imageNamePairs.clear();

    // Without a script no word runs, but resetLook still does.
    const int count = script ? script->getCommandCount() : 0;
    // First every PAIRS word in file order, then every IN_ORDER word in file order. Commands that
    // are not loader words are skipped in both passes.
    for (RemixLoaderWord::Pass pass : {RemixLoaderWord::PAIRS, RemixLoaderWord::IN_ORDER}) {
        for (int i = 0; i < count; ++i) {
            const ASCommand& command = script->getCommand(i);
            const RemixLoaderWord* word = findRemixLoaderWord(command.name.getCString());
            if (word && word->pass == pass)
                (this->*word->load)(command);
        }
    }
    // resetLook copies markerCount into lastMarker, so it must come after the marker words.
    resetLook();
}

// loadImagesWord renames an image by the first pair whose fromName matches, so only pairs added
// before that images word runs apply. Both names come without their '&'.
void Remix::deutschWord(const ASCommand& command)
{
    SmartPtr<RemixEnglish> pair = new RemixEnglish();
    pair->fromName = AktionsSkript::getParameterString(command, 0);
    pair->toName = AktionsSkript::getParameterString(command, 1);
    imageNamePairs.add(pair);
}

void Remix::seedWord(const ASCommand& command)
{
    // A missing or non-number seed reads as 0, after its report.
    setLcgRandomState(ScriptNumber::rounded(AktionsSkript::getParameterFloat(command, 0)));
}

void Remix::loadSceneWord(const ASCommand& command)
{
    // The number is read and checked against SLOT_NUMBER_LIMIT before anything is loaded; a
    // refused word leaves the slots untouched.
    const int n = ScriptNumber::nearest(AktionsSkript::getParameterFloat(command, 0));
    const String name = AktionsSkript::getParameterString(command, 1);
    if (n < 0 || n >= SLOT_NUMBER_LIMIT) {
        refuse("scene number out of range: ", command, n);
        return;
    }
    SmartPtr<RemixScene> scene = new RemixScene();
    // A scene or picture it lacks is reported with the script's line.
    const FileRequester requester(requesterOf(command));
    // A scene that fails to load still puts a RemixScene with no object in the slot, and
    // getSceneContainer then returns null for it.
    scene->scene = RM_Object::global().getObject(name);
    if (scene->scene) {
        scene->scene->startTimers(0.0);
        scene->scene->setLights(true);
    } else {
        debugLine("Remix::loadScript", String("scene not loaded: ") + name);
    }
    // sceneNumbers lists each slot once even when two words load the same number; the later word
    // replaces the scene in that slot.
    bool listed = false;
    for (int number : sceneNumbers)
        listed = listed || number == n;
    if (!listed)
        sceneNumbers.add(n);
    scenes.setAt(n, scene);
}

void Remix::loadImagesWord(const ASCommand& command)
{
    // Parameters from 1 on are image names. With a pair from "old" to "new", an image written as
    // &old loads the texture "new".
    const int n = ScriptNumber::nearest(AktionsSkript::getParameterFloat(command, 0));
    if (n < 0 || n >= SLOT_NUMBER_LIMIT) {
        refuse("layer number out of range: ", command, n);
        return;
    }
    SmartPtr<RemixImageContainer> layer = new RemixImageContainer();
    const FileRequester requester(requesterOf(command));
    for (int k = 1; k < command.getParameterCount(); ++k) {
        String name = AktionsSkript::getParameterString(command, k);
        for (const SmartPtr<RemixEnglish>& pair : imageNamePairs) {
            if (pair->fromName == name) {
                name = pair->toName;
                break;
            }
        }
        RM_Texture& textures = RM_Texture::global();
        // Mipmapping is switched off for each of these textures and set back to false after each
        // one.
        textures.setNoMipmap(true);
        layer->images.add(textures.getTexture(name));
        textures.setNoMipmap(false);
    }
    // As with scenes, the number is listed once and the later word's layer takes the slot.
    bool listed = false;
    for (int number : imageNumbers)
        listed = listed || number == n;
    if (!listed)
        imageNumbers.add(n);
    imageContainers.setAt(n, layer);
}

void Remix::setNextMarkerWord(const ASCommand& command)
{
    // The time is read before the range check, so a missing time is reported even when the marker
    // is refused.
    const float t = AktionsSkript::getParameterFloat(command, 0);
    if (markerCount < 0 || markerCount >= MARKER_COUNT) {
        refuse("marker index out of range: ", command, markerCount);
        return;
    }
    markers[markerCount] = ScriptNumber::frames(t);
    ++markerCount;
}

// markerCount becomes i, not i + 1, so a following setNextMarker word writes slot i again; e.g.
// after i = 3 it writes marker 3.
void Remix::setMarkerWord(const ASCommand& command)
{
    const int i = ScriptNumber::nearest(AktionsSkript::getParameterFloat(command, 0));
    const float t = AktionsSkript::getParameterFloat(command, 1);
    if (i < 0 || i >= MARKER_COUNT) {
        refuse("marker index out of range: ", command, i);
        return;
    }
    markers[i] = ScriptNumber::frames(t);
    markerCount = i;
}

// ---- 4. the look, the slots, the effect switches

void Remix::resetLook()
{
    // Puts the view, glow and blend settings back to their starting values; loadScript calls this
    // after all loader words have run.
    zNear = 0.25f;
    zFar = 5500.0f;
    effectCamera = -1;
    effectObjectTransform = -1;
    glowType = 0;
    fov = 45.0f;
    objectBlender = false;
    objectBlenderScene = -1;
    glowAlpha = 0.2f;
    overBlend = false;
    overBlendMode = -1;
    sphereFade = 0.0f;
    overBlendAmount = 0.0f;
    // lastMarker starts at the count the setNextMarker words reached, or at the index of the last
    // setMarker word.
    lastMarker = markerCount;
}

// Any number outside 0 to size - 1, negative numbers included, gives null.
RemixScene* Remix::getScene(int number) const
{
    return number >= 0 && number < scenes.getSize() ? scenes[number].get() : nullptr;
}

MeshContainer* Remix::getSceneContainer(int number) const
{
    // Null both for a number without a slot and for a scene whose object failed to load.
    RemixScene* scene = getScene(number);
    return scene ? scene->scene.get() : nullptr;
}

RemixImageContainer* Remix::getImageContainer(int number) const
{
    return number >= 0 && number < imageContainers.getSize() ? imageContainers[number].get() : nullptr;
}

// Seven numbers map to an effect here; any other number is ignored.
void Remix::setEffectRunning(int number, bool running)
{
    Effect* effect = nullptr;
    switch (number) {
    case 20:
        effect = fog.get();
        break;
    case 38:
        effect = water.get();
        break;
    case 41:
        effect = effect41.get();
        break;
    case 42:
        effect = effect42.get();
        break;
    case 46:
        effect = effect46.get();
        break;
    case 47:
        effect = effect47.get();
        break;
    case 48:
        effect = particles.get();
        break;
    default:
        break;
    }
    if (effect)
        effect->setRunning(running);
}

void Remix::setAllEffectsRunning(bool running)
{
    // 47 and 48 are not among them.
    static const int numbers[] = {1, 3, 4, 5, 9, 10, 11, 12, 15, 16, 18, 20, 21, 24,
                                  25, 26, 27, 28, 29, 30, 31, 33, 35, 36, 38, 41, 42, 46};
    // Of these numbers, only those setEffectRunning maps (20, 38, 41, 42 and 46) change an effect.
    for (int number : numbers)
        setEffectRunning(number, running);
}

// The number of instances getEffect accepts for each number: 4 for effect 4, so getEffect(4, 3) is
// its last instance and getEffect(4, 4) is null; 1 for the listed numbers; 0 otherwise.
int Remix::effectSlotCount(int number)
{
    switch (number) {
    case 4:
        return 4;
    case 1: case 3: case 5: case 9: case 10: case 11: case 12: case 15: case 16: case 18: case 20:
    case 21: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 33:
    case 35: case 36: case 38: case 41: case 42: case 46: case 47: case 48:
        return 1;
    default:
        return 0;
    }
}

Effect* Remix::getEffect(int number, int instance) const
{
    // The instance check comes first, so effect4 is only indexed with 0 to 3 and single-slot
    // numbers accept only instance 0.
    if (instance < 0 || instance >= effectSlotCount(number))
        return nullptr;
    switch (number) {
    case 1: return effect1.get();
    case 3: return effect3.get();
    case 4: return effect4[instance].get();
    case 5: return effect5.get();
    case 9: return effect9.get();
    case 10: return effect10.get();
    case 11: return effect11.get();
    case 12: return effect12.get();
    case 15: return effect15.get();
    case 16: return effect16.get();
    case 18: return effect18.get();
    // Effects 20, 38 and 48 are held under the names fog, water and particles.
    case 20: return fog.get();
    case 21: return effect21.get();
    case 23: return effect23.get();
    case 24: return effect24.get();
    case 25: return effect25.get();
    case 26: return effect26.get();
    case 27: return nullptr; // a number of the test bench the remix holds no slot for
    case 28: return effect28.get();
    case 29: return effect29.get();
    case 30: return effect30.get();
    case 31: return effect31.get();
    case 33: return effect33.get();
    case 35: return effect35.get();
    case 36: return effect36.get();
    case 38: return water.get();
    case 41: return effect41.get();
    case 42: return effect42.get();
    case 46: return effect46.get();
    case 47: return effect47.get();
    case 48: return particles.get();
    default: return nullptr;
    }
}
