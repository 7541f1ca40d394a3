/*
 * Saves a shrunken JPEG copy of the renderer's current target, doing nothing when there is no
 * target or it has no first image.
 */
#include "modes/ScreenShot.h"

#include "core/Image.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

void saveScreenShot(Renderer* renderer)
{
    SmartPtr<RenderTarget> target = renderer->getTarget();
    if (!target)
        return;
    SmartPtr<Image> source = target->getImage(0);
    if (!source)
        return;
    SmartPtr<Image> shot = new Image();
    // The shot is a fixed 512 x 512 whatever the source's size, so the source is stretched to fit.
    shot->allocate(512, 512);
    shot->blitScaled(*source, 0, 0, -1, -1);
    shot->saveJPG("screenShot", 25);
}
