/*
 * Draws the radial smear. render reads the four faders and stops unless strength is on, the pass
 * has the PASS_FRAME bit and init has built the quad. It then copies the bound target into a
 * texture and adds it back once per copy with ONE/ONE blending. copy(i) works out each copy's
 * texture window and grey level.
 */
#include "effects/RadialBlur.h"

#include "render/EngineContext.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

RadialBlur::RadialBlur(Renderer* owner) : PostEffect(owner), screen(owner) {}

RadialBlur::~RadialBlur() = default;

void RadialBlur::init(int count)
{
    quad.build(renderer, 1);
    copies = count;
    zoomBase = 0.0f;
    zoomExtra = 0.0f;
}

RadialBlur::Faders RadialBlur::readFaders()
{
    // Read with the array's bounds: it starts empty and grows only as faders are written.
    return Faders{engineContext.getFader(10), engineContext.getFader(11), engineContext.getFader(12),
                  engineContext.getFader(13)};
}

RadialBlur::Copy RadialBlur::copy(int i, const Faders& f)
{
    const float c = float(copies);
    const float step = float(i) / c;
    // Zoom runs linearly from zoomBase at copy 0 toward 0.2 x the zoom fader + zoomExtra. With
    // copies 4, fader 1 and the defaults, copy 2 has step 0.5 and zoom 0.1, so its window is 0.1
    // to 0.9 before the shift.
    const float zoom = zoomBase + (0.2f * f.zoom + zoomExtra - zoomBase) * step;
    centerX = (f.centreX - 0.5f) / 10.0f;
    centerY = (f.centreY - 0.5f) / 10.0f;
    const float sx = centerX * step;
    const float sy = centerY * step;
    Copy out;
    // Grey falls linearly with the step and is divided by copies, so the total stays bounded. With
    // strength 1 and copies 4 the greys are 1, 0.75, 0.5 and 0.25, which add to 2.5.
    out.grey = f.strength * 4.0f * (1.0f - step) / c;
    out.u0 = zoom - sx;
    out.v0 = zoom + sy;
    out.u1 = 1.0f - zoom - sx;
    out.v1 = 1.0f - zoom + sy;
    return out;
}

void RadialBlur::render(EngineObject*, int pass)
{
    const Faders faders = readFaders();
    if (!isOn(faders) || !(pass & PASS_FRAME) || !quad.isBuilt())
        return;
    frame = renderer->getTarget();
    frame->buildTextureFromTarget();
    screen.beginAtCamera();

    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setTexture(0, frame.get());
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);

    for (int i = 0; i < copies; ++i) {
        const Copy c = copy(i, faders);
        quad.resetCorners();
        quad.setWindow(0, c.u0, c.v0, c.u1, c.v1);
        quad.setColor(Color(c.grey, c.grey, c.grey, 1.0f));
        quad.rebuild();
        // Defer mode 0 draws the blended quad at once, and mode 1 is put back after each draw.
        renderer->setDeferMode(0);
        quad.draw();
        renderer->setDeferMode(1);
    }

    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    screen.restoreFrustum();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
}
