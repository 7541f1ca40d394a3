/*
 * Owns one trail object of 1000 trails with 15 links each. It advances its clock while running and
 * copies that clock into the object before every draw.
 */
#include "effects/Effect36.h"

#include "render/Renderer.h"

namespace {
constexpr int kTrails = 1000;
constexpr int kLinks = 15;
} // namespace

Effect36::Effect36(Renderer* owner) : Effect(owner) {}

Effect36::~Effect36() = default;

void Effect36::init()
{
    time = 0.0;
    objects.setSize(0);
    objects.add(new Effect36Object(renderer, kTrails, kLinks));
}

void Effect36::update(double dt)
{
    // dt 0.3 advances time by 0.2.
    if (running)
        time += dt / 1.5;
}

void Effect36::render(EngineObject* requester, int pass)
{
    if (!running || !LineTrails::effectDrawsIn(pass))
        return;
    LineTrails::beginLines(renderer, transform);
    for (int i = 0; i < objects.getSize(); ++i) {
        renderer->setObjectTransform(transform, 0);
        // The object keeps time as a float, so it is copied fresh on each pass.
        objects[i]->time = float(time);
        objects[i]->render(requester, pass);
    }
    LineTrails::endLines(renderer);
}
