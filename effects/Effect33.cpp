#include "effects/Effect33.h"

#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

Effect33::Effect33(Renderer* owner) : Effect(owner) {}

Effect33::~Effect33() = default;

void Effect33::configureSpline(Effect33MainSpline& spline, int i)
{
    spline.setResolution(200, 8);
    spline.setShape(1200.0f - 25.0f * float(i), 30.0f, 20000.0f);
    // Each tube's frequencies sit a tenth higher than the one before.
    const float p = float(i) / 20.0f * 2.0f;
    spline.setXFrequencies(15.079646f + p, 23.876104f + p, 31.415928f + p, 33.929203f + p);
    spline.setZFrequencies(18.849556f + p, 22.619467f + p, 21.362831f + p, 35.185837f + p);
    // The tubes turn in threes: 1/3 rad/s for the first three, up to 14/3 for the last.
    spline.spinSpeed = float(i / 3 + 1) / 3.0f;
}

void Effect33::init()
{
    time = 0.0;
    environment = RM_Texture::global().getCubeTexture("spirals_cube");
    sphereMap = RM_Texture::global().getSphereTexture("spirals_envi");
    splines.clear();
    for (int i = 0; i < SPLINE_COUNT; ++i) {
        SmartPtr<Effect33MainSpline> spline = new Effect33MainSpline();
        configureSpline(*spline, i);
        spline->build(renderer);
        splines.add(spline);
    }
}

void Effect33::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || (pass & PASS_GLOW) || pass == PASS_LAYER))
        return;
    renderer->setTexture(0, environment.get());
    for (SmartPtr<Effect33MainSpline>& spline : splines)
        spline->render(float(time));

    // The connectors between the tubes would be drawn here, additively and at once.
    renderer->setTexture(0, sphereMap.get());
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);

    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
