/*
 * Shows a progress screen while files load. start makes the single screen and installs update as
 * the file-open hook, so each file opened redraws it and counts one more file. The bar's fill
 * comes from that count against the fileCount setting, shown through an alpha test. end logs the
 * count and, like discard, drops the screen and restores whichever hook was there before. Each
 * draw also pumps window messages, so a quit during loading is seen.
 */
#include "app/LoadingScreen.h"

#include "app/ProgramState.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "core/String.h"
#include "effects/common/MeshQuad.h"
#include "platform/os/Clock.h"
#include "platform/os/StopSignals.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

SmartPtr<LoadingScreen> screenUp;
// The open hook that was in place before the first screen went up.
FileOpenHook hookBefore = nullptr;
bool hookInstalled = false;

void installHook()
{
    // The guard keeps a second start from saving update itself as the earlier hook, which would
    // leave it installed after removal.
    if (hookInstalled)
        return;
    hookBefore = setFileOpenHook(&LoadingScreen::update);
    hookInstalled = true;
}

void removeHook()
{
    if (!hookInstalled)
        return;
    setFileOpenHook(hookBefore);
    hookBefore = nullptr;
    hookInstalled = false;
}

// The corners of a unit square around the origin, from the top left going clockwise; construction
// and setQuad both use them.
const float quadX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
const float quadY[4] = {0.5f, 0.5f, -0.5f, -0.5f};

} // namespace

// ---------------------------------------------------------------------------------------------
// The one screen

void LoadingScreen::start(Renderer* renderer)
{
    // The old screen goes first: the new one's own loading draws nothing.
    screenUp = nullptr;
    // With a null renderer no screen is made, and the old one is already dropped above.
    if (!renderer)
        return;
    screenUp = new LoadingScreen(renderer);
    installHook();
}

void LoadingScreen::update()
{
    if (screenUp)
        screenUp->draw();
}

void LoadingScreen::end()
{
    if (!screenUp)
        return;
    // The count logged is the number of completed draws while the screen was up.
    debugOutput(String("FileCount:") + screenUp->filesOpened);
    discard();
}

void LoadingScreen::discard()
{
    screenUp = nullptr;
    removeHook();
}

LoadingScreen* LoadingScreen::current()
{
    return screenUp.get();
}

float LoadingScreen::progress(int opened, int expected)
{
    // With no expected count (0 or negative), the bar shows as full. Otherwise the ratio is
    // clamped to 0..1: 30 of 120 gives 0.25.
    if (expected <= 0)
        return 1.0f;
    const float p = float(opened) / float(expected);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

std::uint32_t LoadingScreen::alphaReference(float p)
{
    // The reference is 254 with no progress and 0 when complete: 0.25 gives 190.5, truncated to
    // 190.
    return std::uint32_t(254.0f - p * 254.0f);
}

void startLoadingScreen(Renderer* renderer)
{
    LoadingScreen::start(renderer);
}

void endLoadingScreen()
{
    LoadingScreen::end();
}

// ---------------------------------------------------------------------------------------------
// Construction and drawing

LoadingScreen::LoadingScreen(Renderer* owner) : renderer(owner), screen(owner)
{
    text = new Effect13(renderer);
    text->init(true, 0);
    filesOpened = 0;
    expectedFiles = demoConfig.getInt("fileCount");

    quad = new Mesh();
    quad->setMaterialCount(1);
    quad->getMaterial(0).twoSided = true;
    quad->setTextureSetCount(1);
    MeshQuad corners;
    corners.color.set(1.0f, 0.5f, 0.4f, 1.0f);
    for (int k = 0; k < 4; ++k)
        corners.corners[k].set(quadX[k], quadY[k], 10.0f);
    corners.appendTo(*quad);
    quad->resetBases();
    quad->createMeshDisplay(renderer, true);

    startTime = platform::timeGetTime();
    renderer->setViewTransform(Matrix());
    background = RM_Texture::global().getTexture("LoadingScreen_nomipmap");
    bar = RM_Texture::global().getTexture("LoadingScreen_bar_nomipmap+LoadingScreen_bar_fade_nomipmap");
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::setQuad(float z, const Color& color)
{
    for (int k = 0; k < 4; ++k)
        quad->getVertex(k).set(quadX[k], quadY[k], z);
    quad->getColor(0).set(color);
}

void LoadingScreen::draw()
{
    // A call to update made while a draw is under way returns at once without counting a file.
    if (drawing)
        return;
    // While the device is lost nothing is drawn and the file is not counted.
    if (renderer->respondToLostDevice())
        return;
    drawing = true;
    renderer->beginScene();
    renderer->setViewTransform(Matrix());
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER,
                    Color(0.0f, 0.5f + randomUnit() * 0.1f, 0.5f + randomUnit() * 0.1f, 1.0f), 0, 1.0f);
    text->clearText();
    // World 0 is the (identity) camera; the screen frustum, the caller's kept.
    screen.beginAtCamera();

    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setTexture(0, background.get());
    setQuad(0.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    quad->updateMeshDisplay(false, true, false, true);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    quad->renderMeshDisplay();

    // The bar's alpha ramp against a reference that falls as files load.
    renderer->setRenderState(RS_ALPHATESTENABLE, 1);
    renderer->setRenderState(RS_ALPHAFUNC, CMP_GREATER);
    // With CMP_GREATER, only texels whose alpha exceeds the falling reference are drawn, so more
    // of the bar shows as the count rises.
    renderer->setRenderState(RS_ALPHAREF, alphaReference(progress(filesOpened, expectedFiles)));
    renderer->setTexture(0, bar.get());
    quad->renderMeshDisplay();

    // The alpha test, its reference and depth writes are set back, so drawing after the loading
    // screen is not affected.
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
    renderer->setRenderState(RS_ALPHAREF, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    screen.restoreFrustum();
    renderer->endScene();
    renderer->present();
    ++filesOpened;
    pumpMessages();
    drawing = false;
}

void LoadingScreen::pumpMessages()
{
    platform::MSG msg;
    while (platform::peekMessage(msg, platform::PM_REMOVE)) {
        // Escape or a fatal error while loading: the main loop ends once loading returns.
        if (msg.message == platform::WM_QUIT) {
            // WM_QUIT is not dispatched; it only sets the quit flag, and pumping goes on until the
            // queue is empty.
            programState.quit = true;
            continue;
        }
        platform::translateMessage(msg);
        platform::dispatchMessage(msg);
    }
    // A stop taken here (Escape, the window closed, a signal) is heard at once.
    if (programState.quit)
        platform::runStopCheck();
}
