#include "remix/RemixImageCommands.h"

// Sections:
//   1. switches (start and end restore, the frame applies; two keep their value)
//   2. animations (no window: the last value stays)
//   3. window commands (the else branch at the start and the end brings the default back)

#include "remix/ASCommand.h"
#include "remix/Remix.h"
#include "remix/RemixCommandArgs.h"
#include "scene/MeshContainer.h"

namespace remixImageCommands {

namespace {

using Args = RemixCommandArgs;

} // namespace

// ---- 1. switches

void iSetImageNrApply(ASCommand* command)
{
    // Bound as end and frame only: the index stays after the end.
    Args args(command);
    if (RemixImageContainer* layer = args.layer(0))
        layer->imageNr = args.rounded(1);
}

void iSetEnabledReset(ASCommand* command)
{
    if (RemixImageContainer* layer = Args(command).layer(0))
        layer->enabled = false;
}

void iSetEnabledFrame(ASCommand* command)
{
    if (RemixImageContainer* layer = Args(command).layer(0))
        layer->enabled = true;
}

void iSetInFrontReset(ASCommand* command)
{
    if (RemixImageContainer* layer = Args(command).layer(0))
        layer->inFront = false;
}

void iSetInFrontFrame(ASCommand* command)
{
    if (RemixImageContainer* layer = Args(command).layer(0))
        layer->inFront = true;
}

void iSetCurTechniqueApply(ASCommand* command)
{
    // Start, frame and end alike: the technique stays after the end.
    Args args(command);
    if (RemixImageContainer* layer = args.layer(0))
        layer->technique = args.rounded(1);
}

// ---- 2. animations

void iAnimateTransparency(ASCommand* command, float t)
{
    Args args(command);
    if (RemixImageContainer* layer = args.layer(0))
        layer->alpha = args.lerp(1, 2, t);
}

void iAnimatePosition(ASCommand* command, float t)
{
    Args args(command);
    if (RemixImageContainer* layer = args.layer(0)) {
        layer->x = args.lerp(1, 3, t);
        layer->y = args.lerp(2, 4, t);
    }
}

void iAnimateSize(ASCommand* command, float t)
{
    Args args(command);
    if (RemixImageContainer* layer = args.layer(0)) {
        layer->width = args.lerp(1, 3, t);
        layer->height = args.lerp(2, 4, t);
    }
}

// ---- 3. window commands

void iAnimateXBlur(ASCommand* command, float t)
{
    Args args(command);
    RemixImageContainer* layer = args.layer(0);
    if (!layer)
        return;
    if (Args::inWindow(t)) {
        const int count = args.rounded(1);
        if (!args.withinLimit(count, Remix::COPY_COUNT_LIMIT, "x-blur count"))
            return;
        layer->xBlurCount = count;
        layer->xBlurMin = args.lerp(2, 4, t);
        layer->xBlurMax = args.lerp(3, 5, t);
    } else {
        layer->xBlurCount = 0;
        layer->xBlurMin = 0.0f;
        layer->xBlurMax = 0.0f;
    }
}

void iSetRGB(ASCommand* command, float t)
{
    Args args(command);
    RemixImageContainer* layer = args.layer(0);
    if (!layer)
        return;
    const bool on = Args::inWindow(t);
    layer->red = on ? args.number(1) : 1.0f;
    layer->green = on ? args.number(2) : 1.0f;
    layer->blue = on ? args.number(3) : 1.0f;
}

void iSetBeforeGlow(ASCommand* command, float t)
{
    if (RemixImageContainer* layer = Args(command).layer(0))
        layer->beforeGlow = Args::inWindow(t);
}

void iAnimateRandom(ASCommand* command, float t)
{
    Args args(command);
    RemixImageContainer* layer = args.layer(0);
    if (!layer)
        return;
    const bool on = Args::inWindow(t);
    layer->jitterX = on ? args.number(1) : 0.0f;
    layer->jitterY = on ? args.number(2) : 0.0f;
    layer->jitter = on;
}

void animateImageAlphaCompare(ASCommand* command, float t)
{
    Args args(command);
    RemixImageContainer* layer = args.layer(0);
    if (!layer)
        return;
    if (Args::inWindow(t)) {
        layer->alphaCompare = true;
        layer->alphaReference = Args::alphaReferenceBetween(args.number(1), args.number(2), t);
    } else {
        layer->alphaCompare = false;
        layer->alphaReference = 0;
    }
}

void animateImageByObject(ASCommand* command, float t)
{
    // Scene, name, layer: the layer is the third parameter here, and the only one read
    // outside the window.
    Args args(command);
    RemixImageContainer* layer = args.layer(2);
    if (!layer)
        return;
    if (!Args::inWindow(t)) {
        layer->trackedObject = nullptr;
        return;
    }
    RemixScene* scene = args.scene(0);
    MeshContainer* container = scene ? scene->scene.get() : nullptr;
    // A name the scene does not hold is the look-up's report; the layer then follows nothing.
    layer->trackedObject = container ? container->getOneMeshByName(args.text(1)) : nullptr;
}

void setIPPTexture(ASCommand* command, float t)
{
    // The layer's first picture, whatever it shows; outside the window the texture stays.
    if (!Args::inWindow(t))
        return;
    Args args(command);
    RemixImageContainer* layer = args.layer(0);
    Remix* remix = args.remix();
    if (!layer || !remix || !remix->shaderIpp)
        return;
    if (layer->images.getSize() == 0) {
        args.reportOnce("the image layer holds no pictures");
        return;
    }
    remix->shaderIpp->setTexture(layer->images[0]);
}

} // namespace remixImageCommands
