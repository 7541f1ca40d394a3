/*
 * overlayTexts builds the overlay as a list of OverlayText items, and drawOverlay hands them to
 * the text effect. overlayTexts changes state as well, because each call counts the markerFlash
 * entries down. precache renders inside one renderer scene and updates the loading screen after
 * each step.
 */
#include "remix/Remix.h"

// The remix's overlay (the info line, the script's texts and the marker flashes) and its
// precache, which draws every effect, picture and scene once before the performance.

#include "app/Application.h"
#include "app/LoadingScreen.h"
#include "core/FileIO.h"
#include "render/EngineContext.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"

#include <cstdio>

namespace {

// Of the flashing markers only this many "+" are drawn.
constexpr int kShownFlashes = 4;

} // namespace

String Remix::infoLine(double time, float framesPerSecond, int faces)
{
    const float t = float(time);
    char text[128];
    // The fields are minutes, seconds and 25ths of a second; time 75.5 gives 01:15;12, followed by
    // the fps and the face count.
    std::snprintf(text, sizeof text, "%.2d:%.2d;%.2d    %.1f fps / %i Faces", int(t / 60.0f), int(t) % 60,
                  int(t * 25.0f) % 25, double(framesPerSecond), faces);
    return String(text);
}

Array<Remix::OverlayText> Remix::overlayTexts(float framesPerSecond, int faces)
{
    Array<OverlayText> out;
    float y = 0.0f;
    if (showInfo) {
        const String line = infoLine(time, framesPerSecond, faces);
        // Each text goes out twice: first a black copy slightly offset as a shadow, then the
        // coloured copy over it.
        out.add(OverlayText{0.0109375f, 0.0109375f, line, Color(0.0f, 0.0f, 0.0f, 1.0f), 0.038f});
        out.add(OverlayText{0.0078125f, 0.0078125f, line, Color(0.3f, 1.0f, 0.3f, 1.0f), 0.038f});
        // The script texts start below the info line.
        y = 0.114f;
    }
    // Without displayMarkers, neither texts nor flashes are added and no flash counter is
    // decremented.
    if (!displayMarkers)
        return out;
    for (const String& text : texts) {
        out.add(OverlayText{0.003125f, y + 0.003125f, text, Color(0.0f, 0.0f, 0.0f, 1.0f), 0.05f});
        out.add(OverlayText{0.0f, y, text, Color(1.0f, 1.0f, 1.0f, 1.0f), 0.05f});
        y += 0.05f;
    }
    int shown = 0;
    // Every positive counter is decremented, the unshown ones too. A counter at 37 draws at alpha
    // 36/37 and runs out after 37 calls.
    for (std::int32_t& flash : markerFlash) {
        if (flash <= 0)
            continue;
        --flash;
        if (shown < kShownFlashes) {
            ++shown;
            out.add(OverlayText{0.0f, y, "+", Color(1.0f, 0.5f, 0.2f, float(flash) / 37.0f), 0.5f});
        }
    }
    return out;
}

void Remix::drawOverlay(EngineObject* requester, int pass)
{
    // The list is built before the textEffect check, so the flash counters run down even when no
    // text effect exists.
    const Array<OverlayText> items = overlayTexts(Application::framesPerSecond, Application::getFacesDrawn());
    if (!textEffect)
        return;
    for (const OverlayText& item : items)
        textEffect->drawText(item.x, item.y, item.text, item.color, item.size);
    textEffect->render(requester, pass);
}

void Remix::precache()
{
    renderer->beginScene();
    // The effects are switched on so that the precache render calls draw them.
    setAllEffectsRunning(true);
    if (layers)
        layers->setActive(true);
    EngineObject* held[] = {water.get(), effect41.get(), effect42.get(), effect46.get(), effect47.get(), particles.get()};
    // The loading screen is updated after every slot, including empty ones.
    for (EngineObject* effect : held) {
        if (effect)
            effect->render(nullptr, 1);
        updateLoadingScreenOrEndAtAStop();
    }
    for (int number : imageNumbers) {
        RemixImageContainer* layer = getImageContainer(number);
        if (!layer || !layers)
            continue;
        // Each image of each listed layer is set as the layers' texture and drawn once.
        for (const SmartPtr<Texture>& image : layer->images) {
            layers->setTexture(image);
            updateLoadingScreenOrEndAtAStop();
            layers->render(nullptr, 1);
            updateLoadingScreenOrEndAtAStop();
        }
    }
    for (int number : sceneNumbers) {
        if (MeshContainer* scene = getSceneContainer(number))
            scene->render(Matrix());
        updateLoadingScreenOrEndAtAStop();
    }
    // The clear comes after all drawing, so the frame presented shows only the clear colour.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    renderer->endScene();
    renderer->present();
    endLoadingScreen();
    // Every effect starts the performance switched off, the fog too; the commands switch them on.
    setAllEffectsRunning(false);
    if (layers)
        layers->setActive(false);
}
