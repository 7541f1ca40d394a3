/*
 * Takes the picture in the renderer's current target (its image 0), scales it onto a fixed square
 * picture and saves that as a JPEG. readCurrentFrame is the shared first step, giving null at any
 * missing link: no renderer, no target, or an empty picture.
 */
#include "app/ScreenShot.h"

#include "core/Image.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

namespace {

constexpr int kSize = 512;
constexpr int kQuality = 25;

} // namespace

SmartPtr<Image> readCurrentFrame(Renderer* renderer)
{
    if (!renderer)
        return nullptr;
    SmartPtr<RenderTarget> target = renderer->getTarget();
    if (!target)
        return nullptr;
    SmartPtr<Image> picture = target->getImage(0);
    if (!picture || picture->isEmpty())
        return nullptr;
    return picture;
}

bool saveScreenShot(Renderer* renderer)
{
    SmartPtr<Image> source = readCurrentFrame(renderer);
    if (!source)
        return false;
    // A new picture for each shot, allocated at kSize square before the source is scaled onto it.
    SmartPtr<Image> shot = new Image();
    shot->allocate(kSize, kSize);
    shot->blitScaled(*source, 0, 0, -1, -1);
    // A shot that cannot be saved whole is fatal, as a frame of render-out is.
    return shot->saveJPG("screenShot", kQuality);
}
