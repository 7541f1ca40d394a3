// What an update of the particle fields costs with 2000 slots, one emitter and one field of
// each kind (Newton, force, twirl, acceleration): a +5 s jump of the clock, which the effect
// clamps to 20 steps, against a 0.2 s frame of exactly 20 steps, timed in turns in the same
// run. Prints both, their ratio (aim <= 1.2: the clamp bounds a jump's cost) and the frame as
// a share of a 40 ms frame at 25 fps (aim <= 25%).
#include "core/MathHelpers.h"
#include "effects/Effect48.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneMesh.h"
#include "tests/bench/FrameTimer.h"

#include <cstdio>
#include <vector>

namespace {

// A scene object at `at` scaled by `scale`, with a ring of `triangles` triangles about it.
SmartPtr<OneMesh> object(const Vector& at, float scale, int triangles)
{
    SmartPtr<Mesh> mesh = new Mesh();
    for (int t = 0; t < triangles; ++t) {
        const float a = 6.2831855f * float(t) / float(triangles);
        mesh->vertices.add(Vector(mathCos(a), 0.0f, mathSin(a)));
        mesh->vertices.add(Vector(mathCos(a), 0.2f, mathSin(a)));
        mesh->vertices.add(Vector(0.0f, 0.1f, 0.0f));
        for (int c = 0; c < 3; ++c)
            mesh->normals.add(Vector(mathCos(a), 0.5f, mathSin(a)));
        Triangle triangle;
        triangle.setVertices(3 * t, 3 * t + 1, 3 * t + 2).normalsFromVertices();
        mesh->triangles.add(triangle);
    }
    SmartPtr<OneMesh> node = new OneMesh(mesh, "benchObject");
    node->setScale(Vector(scale, scale, scale));
    node->setTranslation(at);
    node->setDirty();
    return node;
}

struct Scene {
    SmartPtr<Effect48> effect;
    std::vector<SmartPtr<OneMesh>> objects;

    Scene()
    {
        effect = new Effect48(nullptr);
        effect->init();
        SmartPtr<OneMesh> emitter = object(Vector(0.0f, -5.0f, 0.0f), 3.0f, 32);
        effect->addEmitter(emitter);
        effect->setEmitterRate(emitter, 10.5f);
        effect->setEmitterSpeed(emitter, 0.2f);
        SmartPtr<OneMesh> centre = object(Vector(0.0f, 10.0f, 0.0f), 1.0f, 2);
        SmartPtr<OneMesh> box = object(Vector(8.0f, 0.0f, 0.0f), 6.0f, 2);
        SmartPtr<OneMesh> whirl = object(Vector(0.0f, 0.0f, 0.0f), 15.0f, 2);
        SmartPtr<OneMesh> drag = object(Vector(0.0f, 20.0f, 0.0f), 10.0f, 2);
        effect->addNewtonField(centre, 2.0f);
        effect->addForceField(box, 0.01f, 0.0f);
        effect->addTwirlField(whirl, 5.0f, 1.0f, 0.01f);
        effect->addAccelField(drag, -0.01f, 0.5f);
        objects = {emitter, centre, box, whirl, drag};
        // Fill the ring before timing: every slot in flight.
        for (int i = 0; i < 20; ++i)
            effect->update(0.2);
    }
};

} // namespace

int main()
{
    engineSrand(17);
    Scene jumping;
    Scene steady;
    const std::vector<bench::Candidate> candidates = {
        {"update, +5 s jump (20 steps)", [&] { jumping.effect->update(5.0); }},
        {"update, 0.2 s frame (20 steps)", [&] { steady.effect->update(0.2); }},
    };
    const std::vector<bench::FrameTimes> times = bench::timeFrames(candidates);
    std::printf("Effect48, %d slots, one emitter and one field of each kind\n", Effect48::PARTICLE_COUNT);
    bench::printTimes(candidates, times);
    std::printf("ratio jump / frame:       %.3f (aim <= 1.2)\n", times[0].medianMs / times[1].medianMs);
    std::printf("frame share of 40 ms:     %.1f%% (aim <= 25%%)\n", 100.0 * times[1].medianMs / 40.0);
    return 0;
}
