/*
 * Runs two Effect27Cube boxes towards each other and draws them. init creates the cubes, update
 * steps each one, letting it move back out of the others, and render draws every cube that has a
 * mesh under its own world matrix.
 */
#include "effects/Effect27.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

Effect27::Effect27(Renderer* owner) : Effect(owner) {}

Effect27::~Effect27() = default;

void Effect27::init()
{
    time = 0.0;
    const Vector half(100.0f, 100.0f, 100.0f);
    addCube()->create(Matrix(Vector(-500.0f, 0.0f, 0.0f)), half, Vector(1.0f, 0.0f, 0.0f), "himmel");
    addCube()->create(Matrix(Vector(500.0f, 0.0f, 0.0f)), half, Vector(-1.0f, 0.0f, 0.0f), "himmel");
}

Effect27Cube* Effect27::addCube()
{
    // The cube keeps a raw pointer back to this effect, which it uses to reach the other cubes and
    // the renderer.
    SmartPtr<Effect27Cube> cube = new Effect27Cube(this);
    cubes.add(cube);
    return cube.get();
}

void Effect27::update(double dt)
{
    if (!running)
        return;
    time += dt;
    for (int i = 0; i < cubes.getSize(); ++i)
        if (cubes[i])
            cubes[i]->step();
}

void Effect27::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    for (SmartPtr<Effect27Cube>& cube : cubes) {
        if (!cube || !cube->mesh)
            continue;
        renderer->setObjectTransform(cube->world, 0);
        cube->mesh->renderMeshDisplay();
    }
}
