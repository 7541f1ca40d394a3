/*
 * The default clock of effects, which advances only while running.
 */
#include "effects/common/Effect.h"

Effect::Effect(Renderer* owner) : renderer(owner) {}

Effect::~Effect() = default;

void Effect::update(double dt)
{
    if (running)
        time += dt;
}

void Effect::setRunning(bool value) { running = value; }
