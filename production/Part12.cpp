/*
 * Draws the lattice, four pointer trails under three coloured lights, and then the glow, with the
 * camera on one of five circling eyes. update moves the clock and the lattice and keeps the step.
 * render applies that step to every trail each time it runs, then draws. update and render both
 * return at once while effect1 is null, so nothing happens before init.
 */
#include "production/Part12.h"

#include "core/MathHelpers.h"
#include "production/SectionCamera.h"
#include "render/LightSetup.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

Part12::Part12(MainPart* owner) : GlowSection(owner) {}

// The lights, the trails, the lattice, then the glow.
Part12::~Part12()
{
    // Clearing the arrays drops the lights and the trails before the lattice goes.
    lights.clear();
    pointers.clear();
    effect1.release();
}

Vector Part12::eye(int shot, float t)
{
    // The circle runs on u = t / 7: at t = 7, u = 1 and the angle is 1.5.
    const float u = t / 7.0f;
    const float s = mathSin(1.5f * u);
    const float c = mathCos(1.5f * u);
    switch (shot) {
    case 1:
        return Vector(-1500.0f * s, 200.0f * mathSin(u), -1000.0f * c);
    case 2:
        return Vector(400.0f * s, -1000.0f, -1000.0f * c);
    case 3:
        return Vector(1500.0f * s, -200.0f * mathSin(u), -1000.0f * c);
    case 4:
        return Vector(-1500.0f * s, -200.0f * mathSin(u), -1500.0f * c);
    default:
        return Vector(-1000.0f * s, 200.0f * mathSin(u), -1000.0f * c);
    }
}

void Part12::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    effect1 = new Effect1(renderer);
    effect1->init();
    effect1->setRunning(true);
    for (int i = 0; i < POINTER_COUNT; ++i) {
        // The array grows one slot at a time before slot i is filled.
        pointers.setSize(i + 1);
        pointers[i] = new Effect4(renderer);
        // Phases 0, 0.25, 0.5 and 0.75 from i x 0.25.
        pointers[i]->init(float(i) * 0.25f);
        pointers[i]->setRunning(true);
    }
    LightSetup::addColoredLights(renderer, lights);
    lastStep = 0.0f;
    shot = ShotCounter();
}

void Part12::update(double dt)
{
    if (!effect1)
        return;
    partTime += dt;
    effect1->update(dt);
    // Only the latest step is kept, so if update runs twice between renders the trails get only
    // the second step.
    lastStep = float(dt);
}

void Part12::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!effect1)
        return;
    for (SmartPtr<Effect4>& pointer : pointers)
        pointer->update(lastStep);
    // The shot steps when note 12 is let go.
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Release, SHOT_COUNT},
                         [&](int s) { return SectionCamera::lookingAt(eye(s, float(partTime))); });
    renderer->setRenderState(RS_LIGHTING, 0);
    // Target, depth and stencil are all cleared, with the target set to black.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER | Renderer::CLEAR_STENCIL,
                    Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    effect1->render(requester, pass);
    // disableLights freed their slots: on again in every call.
    for (SmartPtr<DirectionalLight>& light : lights)
        light->setEnabled(true);
    // The lights are pushed to the renderer after they are enabled and before the trails draw, so
    // the trails are lit.
    renderer->updateLights();
    for (SmartPtr<Effect4>& pointer : pointers)
        pointer->render(requester, pass);
    drawGlow(requester, pass);
}
