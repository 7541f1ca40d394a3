#include "remix/RemixSceneCommands.h"

// Sections:
//   1. faders
//   2. switch commands on scenes (start and end restore, the update or frame applies)
//   3. the matrix routers
//   4. scene time
//   5. update-only window commands on scenes
//   6. text lines, the old screen, textures

#include "core/Debug.h"
#include "remix/ASCommand.h"
#include "remix/Remix.h"
#include "remix/RemixCommandArgs.h"
#include "remix/ScriptNumber.h"
#include "render/EngineContext.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"

namespace remixSceneCommands {

namespace {

using Args = RemixCommandArgs;

// 0xA7, the section sign of Latin-1, ends a line in a text command.
constexpr char kLineBreak = '\xA7';

// The fader of parameter 0 := value; the array grows to take it. A negative number (a fader
// parameter of -1.5 or less) names no fader, nor does one from the slot limit on.
void setFader(ASCommand* command, float value)
{
    Args args(command);
    const int i = args.rounded(0);
    if (i < 0 || i >= Remix::SLOT_NUMBER_LIMIT) {
        args.reportOnce(String("no fader ") + i);
        return;
    }
    engineContext.setFader(i, value);
}

// c0 + (c1 - c0) * t, rounded (the counts are the parameters truncated).
int countBetween(int c0, int c1, float t)
{
    return ScriptNumber::truncated(double(c0) + (double(c1) - double(c0)) * double(t) + 0.5);
}

} // namespace

// ---- 1. faders

void faderStart(ASCommand* command)
{
    setFader(command, Args(command).number(1));
}

void faderUpdate(ASCommand* command, float t)
{
    setFader(command, Args(command).lerp(1, 2, t));
}

void faderEnd(ASCommand* command)
{
    setFader(command, Args(command).number(2));
}

// ---- 2. switch commands on scenes

void displaySceneReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0)) {
        scene->visible = false;
        scene->running = false;
    }
}

void displaySceneUpdate(ASCommand* command, float)
{
    if (RemixScene* scene = Args(command).scene(0)) {
        scene->visible = true;
        scene->running = true;
    }
}

void updateSceneReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->running = false;
}

void updateSceneUpdate(ASCommand* command, float)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->running = true;
}

void setTimeScaleReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->timeScale = 1.0;
}

void setTimeScaleUpdate(ASCommand* command, float)
{
    Args args(command);
    if (RemixScene* scene = args.scene(0))
        scene->timeScale = args.number(1);
}

void setCameraReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->camera = -1;
}

void setCameraUpdate(ASCommand* command, float)
{
    // A written -1 rounds to router 0; only start and end give the remix camera back.
    Args args(command);
    RemixScene* scene = args.scene(0);
    const int router = args.routerNumber(1);
    if (scene && router >= 0)
        scene->camera = router;
}

void disableFogForSceneReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->fogDisabled = false;
}

void disableFogForSceneFrame(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->fogDisabled = true;
}

void setDisplayMatrixReset(ASCommand* command)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->displayMatrix.setIdentity();
}

void setDisplayMatrixUpdate(ASCommand* command, float)
{
    Args args(command);
    RemixScene* scene = args.scene(0);
    RemixMatrixRouter* router = args.router(1);
    if (scene && router)
        scene->displayMatrix = router->getMatrix();
}

// ---- 3. the matrix routers: each holds its value while its command runs and is left at
// the zero matrix when it ends

void routerReset(ASCommand* command)
{
    if (RemixMatrixRouter* router = Args(command).router(0)) {
        router->source = RemixMatrixRouter::OWN_MATRIX;
        router->matrix = RemixMatrixRouter::zeroMatrix();
    }
}

void setMatrixIdentityFrame(ASCommand* command)
{
    if (RemixMatrixRouter* router = Args(command).router(0)) {
        router->source = RemixMatrixRouter::OWN_MATRIX;
        router->matrix.setIdentity();
    }
}

void setMatrixZeroFrame(ASCommand* command)
{
    routerReset(command);
}

namespace {

void followScene(ASCommand* command, RemixMatrixRouter::Source source)
{
    Args args(command);
    if (RemixMatrixRouter* router = args.router(0)) {
        router->source = source;
        router->sceneNumber = args.rounded(1);
        router->nodeName = args.text(2);
    }
}

} // namespace

void setMatrixFromSceneFrame(ASCommand* command)
{
    followScene(command, RemixMatrixRouter::SCENE_NODE);
}

void setMatrixFromSceneCameraFrame(ASCommand* command)
{
    followScene(command, RemixMatrixRouter::SCENE_CAMERA);
}

void disableMatrixElementFrame(ASCommand* command)
{
    // The resolved matrix becomes the router's own: with an added router the product is taken
    // again on every frame.
    if (RemixMatrixRouter* router = Args(command).router(0)) {
        router->matrix = router->getMatrix();
        router->source = RemixMatrixRouter::OWN_MATRIX;
    }
}

void setAddMatrixReset(ASCommand* command)
{
    if (RemixMatrixRouter* router = Args(command).router(0))
        router->addRouter = -1;
}

void setAddMatrixFrame(ASCommand* command)
{
    Args args(command);
    RemixMatrixRouter* router = args.router(0);
    const int added = args.routerNumber(1);
    if (router && added >= 0)
        router->addRouter = added;
}

// ---- 4. scene time

void setStartTimeStart(ASCommand*) {}

void setStartTimeUpdate(ASCommand* command, float)
{
    // Also run at the end with t = 1: the full dispatch runs it again on every later frame
    // and so keeps setting the clock back.
    Args args(command);
    if (RemixScene* scene = args.scene(0)) {
        scene->time = double(args.number(1));
        scene->timeScale = args.number(2);
    }
}

void animateSceneTime(ASCommand* command, float t)
{
    // No else branch: after the end the clock keeps the last value and stands still.
    if (!Args::inWindow(t))
        return;
    Args args(command);
    if (RemixScene* scene = args.scene(0)) {
        scene->running = true;
        scene->timeScale = 0.0;
        scene->time = double(args.lerp(1, 2, t));
    }
}

// ---- 5. update-only window commands on scenes

void animateCameraFov(ASCommand* command, float t)
{
    Args args(command);
    if (RemixScene* scene = args.scene(0))
        scene->cameraFov = Args::inWindow(t) ? args.lerp(1, 2, t) : 0.0f;
}

void animateTimeStretch(ASCommand* command, float t)
{
    Args args(command);
    RemixScene* scene = args.scene(0);
    if (!scene)
        return;
    if (Args::inWindow(t)) {
        const int from = args.truncated(1);
        const int to = args.truncated(2);
        for (int count : {from, to})
            if (!args.withinLimit(count, Remix::COPY_COUNT_LIMIT, "time-stretch count"))
                return;
        scene->timeStretch = countBetween(from, to, t);
        scene->timeStretchAmount = args.lerp(3, 4, t);
    } else {
        scene->timeStretch = 0;
        scene->timeStretchAmount = 0.0f;
    }
}

void animateInstancer(ASCommand* command, float t)
{
    Args args(command);
    RemixScene* scene = args.scene(0);
    if (!scene)
        return;
    if (Args::inWindow(t)) {
        const int from = args.truncated(1);
        scene->instanceCount = countBetween(from, args.truncated(2), t);
        scene->instanceTimeStep = args.lerp(3, 4, t);
        // A router number without a router places the copies without one.
        scene->instanceRouter = args.routerNumber(5);
    } else {
        scene->instanceCount = 0;
        scene->instanceTimeStep = 0.0f;
        scene->instanceRouter = -1;
    }
}

void animateAlphaCompare(ASCommand* command, float t)
{
    Args args(command);
    RemixScene* scene = args.scene(0);
    if (!scene)
        return;
    if (Args::inWindow(t)) {
        scene->alphaCompare = true;
        scene->alphaReference = Args::alphaReferenceBetween(args.number(1), args.number(2), t);
    } else {
        scene->alphaCompare = false;
        scene->alphaReference = 0;
    }
}

void sceneZTestOff(ASCommand* command, float t)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->zTestOff = Args::inWindow(t);
}

void setSceneWireFrame(ASCommand* command, float t)
{
    if (RemixScene* scene = Args(command).scene(0))
        scene->wireFrame = Args::inWindow(t);
}

void animateSceneFogColorNearFar(ASCommand* command, float t)
{
    Args args(command);
    RemixScene* scene = args.scene(0);
    if (!scene)
        return;
    if (!Args::inWindow(t)) {
        scene->ownFog = false;
        return;
    }
    scene->ownFog = true;
    scene->fogColor = Color(args.lerp(1, 4, t), args.lerp(2, 5, t), args.lerp(3, 6, t), 1.0f);
    scene->fogNear = args.lerp(7, 8, t);
    scene->fogFar = args.lerp(9, 10, t);
}

void enableObjectBlender(ASCommand* command, float t)
{
    Args args(command);
    Remix* remix = args.remix();
    if (!remix)
        return;
    if (!Args::inWindow(t)) {
        remix->objectBlender = false;
        return;
    }
    RemixScene* scene = args.scene(0);
    if (!scene)
        return;
    remix->objectBlender = true;
    remix->objectBlenderScene = args.rounded(0);
    scene->running = true;
}

void setLookAtPoint(ASCommand* command, float t)
{
    if (!Args::inWindow(t))
        return;
    Args args(command);
    Remix* remix = args.remix();
    RemixMatrixRouter* router = args.router(0);
    if (!remix || !router)
        return;
    // Each effect resolves the router on its own.
    if (remix->effect41)
        remix->effect41->target = router->getMatrix().getTranslation();
    if (remix->effect42)
        remix->effect42->target = router->getMatrix().getTranslation();
}

// ---- 6. text lines, the old screen, textures

void splitTextLines(const String& text, Array<String>& lines)
{
    String line;
    for (int i = 0; i < text.getLength(); ++i) {
        const char c = text[i];
        if (c == kLineBreak) {
            lines.add(line);
            line = "";
        } else {
            line.append(c == '_' ? ' ' : c);
        }
    }
    lines.add(line);
}

void drawText(ASCommand* command, float t)
{
    Args args(command);
    Remix* remix = args.remix();
    if (!remix)
        return;
    remix->texts.clear();
    if (Args::inWindow(t))
        splitTextLines(args.text(0), remix->texts);
}

void clearOldScreen(ASCommand*, float t)
{
    Remix* remix = currentRemix;
    if (!remix || !(Args::inWindow(t) || remix->startCrossed))
        return;
    Renderer* renderer = remix->getRenderer();
    RenderTarget* oldScreen = remix->renderTargets[3].get();
    if (!renderer || !oldScreen)
        return;
    SmartPtr<RenderTarget> previous = renderer->getTarget();
    renderer->setTarget(oldScreen);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    renderer->setTarget(previous.get());
}

void reloadTexture(ASCommand* command, float)
{
    // Only in a call that finds its start crossed; the duration makes no difference.
    if (!currentRemix || !currentRemix->startCrossed)
        return;
    Args args(command);
    RemixScene* scene = args.scene(0);
    MeshContainer* container = scene ? scene->scene.get() : nullptr;
    if (!container)
        return;
    const String oldName = args.text(1);
    const String newName = args.text(2);
    for (int i = 0; i < container->getOneMeshCount(); ++i)
        if (SmartPtr<Mesh> mesh = container->getMesh(i))
            mesh->replaceTexture(oldName, newName);
}

} // namespace remixSceneCommands
